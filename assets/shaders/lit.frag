#version 300 es
// The vertex stage's lit colour, times the texture unless the material has none (the renderer
// turns _Untextured on for a material without _MainTex or with the plain white one).
precision mediump float;
#pragma switch _Untextured

in vec4 v_Shade;
in float v_Fog;
#ifndef _Untextured_ON
in vec2 v_Uv;
uniform sampler2D _MainTex;
#endif
uniform vec3 u_FogColor;

out vec4 o_Color;

void main() {
  vec4 c = v_Shade;
#ifndef _Untextured_ON
  c *= texture(_MainTex, v_Uv);
#endif
  o_Color = vec4(mix(u_FogColor, c.rgb, v_Fog), c.a);
}
