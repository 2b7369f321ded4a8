#version 300 es
// Camera-facing particle quads: each instance is one particle (position and size, colour).
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 5) in vec4 i_PositionSize;
layout(location = 6) in vec4 i_Color;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_View;
uniform vec3 u_CameraRight;
uniform vec3 u_CameraUp;
uniform vec3 u_Fog;

out vec2 v_Uv;
out vec4 v_Color;
out float v_Fog;  // 1 where the fog leaves the colour as it is

void main() {
  vec3 centre = (u_Model * vec4(i_PositionSize.xyz, 1.0)).xyz;
  vec3 world = centre + (u_CameraRight * a_Position.x + u_CameraUp * a_Position.y) * i_PositionSize.w;
  v_Uv = a_Uv;
  v_Color = i_Color;
  float depth = (u_View * vec4(world, 1.0)).z;
  v_Fog = u_Fog.z > 0.5 ? clamp((u_Fog.y - depth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0) : 1.0;
  gl_Position = u_ViewProj * vec4(world, 1.0);
}
