#version 300 es
// Texture times colour times vertex colour, with linear fog; no lighting.
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 4) in vec4 a_Color;
#ifdef INSTANCED
layout(location = 5) in vec4 i_PositionSize;
layout(location = 6) in vec4 i_Color;
#endif

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_View;

out vec2 v_Uv;
out vec4 v_Color;
out float v_ViewDepth;

void main() {
  vec3 local = a_Position;
  vec4 color = a_Color;
#ifdef INSTANCED
  local = i_PositionSize.xyz + a_Position * i_PositionSize.w;
  color *= i_Color;
#endif
  vec4 world = u_Model * vec4(local, 1.0);
  v_Uv = a_Uv;
  v_Color = color;
  v_ViewDepth = (u_View * world).z;
  gl_Position = u_ViewProj * world;
}
