#version 300 es
precision mediump float;

in vec3 v_Normal;
in vec2 v_Uv;
in vec4 v_Color;
in float v_ViewDepth;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;
uniform vec3 u_Fog;

out vec4 o_Color;

void main() {
  vec4 albedo = texture(_MainTex, v_Uv) * _Color * v_Color;
  float ndl = max(dot(normalize(v_Normal), -u_LightDir), 0.0);
  vec3 rgb = albedo.rgb * (u_Ambient + u_LightColor * ndl);
  if (u_Fog.z > 0.5) {
    float f = clamp((u_Fog.y - v_ViewDepth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0);
    rgb = mix(u_FogColor, rgb, f);
  }
  o_Color = vec4(rgb, albedo.a);
}
