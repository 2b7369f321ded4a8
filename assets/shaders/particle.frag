#version 300 es
// A soft disc (times the texture, white by default), so untextured particles read as round sprites.
precision mediump float;
#pragma switch _Untextured

in vec2 v_Uv;
in vec4 v_Color;
in float v_Fog;

uniform vec4 _Color;
#ifndef _Untextured_ON
uniform sampler2D _MainTex;
#endif
uniform vec3 u_FogColor;

out vec4 o_Color;

void main() {
  float d = length(v_Uv - vec2(0.5)) * 2.0;
  float disc = 1.0 - smoothstep(0.75, 1.0, d);
  vec4 c = _Color * v_Color;
#ifndef _Untextured_ON
  c *= texture(_MainTex, v_Uv);
#endif
  c.a *= disc;
  c.rgb = mix(u_FogColor, c.rgb, v_Fog);
  o_Color = c;
}
