#version 300 es
// River and water-piece surface. The mesh lies on the still surface of the CPU height formula
// (its base height) and its uv carries that formula's lateral (x) and longitudinal (y)
// coordinates, so adding the waves here draws the water the boats float on.
precision highp float;

layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_Uv;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat4 u_View;

uniform float _FrequenceX;
uniform float _FrequenceY;
uniform float _AmplitudeX;
uniform float _AmplitudeY;
uniform float _TimeMultiplierX;
uniform float _TimeMultiplierY;
uniform float _WaterTime;
uniform float _OffsetX;
uniform float _OffsetY;
uniform vec3 u_Fog;

out vec2 v_Uv;
out float v_BaseY;
out vec3 v_World;
out float v_Fog;  // 1 where the fog leaves the colour as it is

float Waves(vec2 uv) {
  return _AmplitudeX * sin((uv.x + _OffsetX) * _FrequenceX + _WaterTime * _TimeMultiplierX) +
         _AmplitudeY * sin((uv.y - _OffsetY) * _FrequenceY + _WaterTime * _TimeMultiplierY);
}

void main() {
  vec4 world = u_Model * vec4(a_Position, 1.0);
  v_BaseY = world.y;
  world.y += Waves(a_Uv);
  v_Uv = a_Uv;
  v_World = world.xyz;
  // Linear in view depth, so per vertex it is the per-pixel factor but where a triangle crosses
  // the fog's start or end.
  float depth = (u_View * world).z;
  v_Fog = u_Fog.z > 0.5 ? clamp((u_Fog.y - depth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0) : 1.0;
  gl_Position = u_ViewProj * world;
}
