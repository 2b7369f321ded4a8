#version 300 es
// Canvas vertices: position, texture coordinates and colour; no lighting, no fog. With the
// occluder switch the same triangles land on the near plane, for a depth-only pass before the
// scene: what opaque UI will cover is never shaded below it.
precision highp float;
#pragma switch _Occluder

layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 4) in vec4 a_Color;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;

out vec4 v_Color;
#ifndef _Untextured_ON
out vec2 v_Uv;
#endif

void main() {
  v_Color = a_Color;
#ifndef _Untextured_ON
  v_Uv = a_Uv;
#endif
  gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
#ifdef _Occluder_ON
  gl_Position.z = -gl_Position.w;
#endif
}
