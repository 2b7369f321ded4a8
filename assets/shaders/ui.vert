#version 300 es
// Canvas vertices: position, texture coordinates and colour; no lighting, no fog. With _Occluder
// set the same triangles land on the near plane, for a depth-only pass before the scene: what
// opaque UI will cover is never shaded below it. A uniform rather than a switch: one program less
// (each costs the software rasteriser over a megabyte) for a test per vertex.
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;
layout(location = 4) in vec4 a_Color;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform float _Occluder;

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
  if (_Occluder > 0.5) gl_Position.z = -gl_Position.w;
}
