#version 300 es
// Directional light with ambient, vertex colours and linear fog. INSTANCED: one copy of the mesh
// per instance (mesh particles), moved to the instance position and scaled by its size.
// The light and the fog factor are worked out per vertex: the low-poly models are flat-shaded (a
// face's corners share its normal), so the picture is the per-pixel one, while the software
// rasteriser's per-pixel work, most of a frame, shrinks to a multiply and a mix.
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 4) in vec4 a_Color;
#ifdef INSTANCED
layout(location = 5) in vec4 i_PositionSize;
layout(location = 6) in vec4 i_Color;
#endif

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_View;
uniform mat3 u_NormalMatrix;
uniform vec4 _Color;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_Fog;

#pragma switch _Untextured
out vec4 v_Shade;  // colour times light, and alpha
out float v_Fog;   // 1 where the fog leaves the colour as it is
#ifndef _Untextured_ON
out vec2 v_Uv;
#endif

void main() {
  vec3 local = a_Position;
  vec4 color = a_Color;
#ifdef INSTANCED
  local = i_PositionSize.xyz + a_Position * i_PositionSize.w;
  color *= i_Color;
#endif
  vec4 world = u_Model * vec4(local, 1.0);
  vec4 albedo = _Color * color;
  float ndl = max(dot(normalize(u_NormalMatrix * a_Normal), -u_LightDir), 0.0);
  v_Shade = vec4(albedo.rgb * (u_Ambient + u_LightColor * ndl), albedo.a);
  float depth = (u_View * world).z;
  v_Fog = u_Fog.z > 0.5 ? clamp((u_Fog.y - depth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0) : 1.0;
#ifndef _Untextured_ON
  v_Uv = a_Uv;
#endif
  gl_Position = u_ViewProj * world;
}
