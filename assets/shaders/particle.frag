#version 300 es
// A soft disc (times the texture, white by default), so untextured particles read as round sprites.
precision mediump float;

in vec2 v_Uv;
in vec4 v_Color;
in float v_ViewDepth;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_FogColor;
uniform vec3 u_Fog;

out vec4 o_Color;

void main() {
  float d = length(v_Uv - vec2(0.5)) * 2.0;
  float disc = 1.0 - smoothstep(0.75, 1.0, d);
  vec4 c = texture(_MainTex, v_Uv) * _Color * v_Color;
  c.a *= disc;
  if (u_Fog.z > 0.5) {
    float f = clamp((u_Fog.y - v_ViewDepth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0);
    c.rgb = mix(u_FogColor, c.rgb, f);
  }
  o_Color = c;
}
