#version 300 es
// Simple water (flat shading between a deep and a shallow colour) or, with _Realistic, water with
// a sky reflection and a sun glint. With _HeightOutput the colour is the surface height instead,
// scaled from _HeightMin.._HeightMax into 16 bits (red high byte, green low byte), for tests.
precision highp float;

in vec2 v_Uv;
in float v_BaseY;
in vec3 v_World;
in float v_ViewDepth;

uniform float _FrequenceX;
uniform float _FrequenceY;
uniform float _AmplitudeX;
uniform float _AmplitudeY;
uniform float _TimeMultiplierX;
uniform float _TimeMultiplierY;
uniform float _WaterTime;
uniform float _OffsetX;
uniform float _OffsetY;

uniform vec4 _Color;
uniform vec4 _DeepColor;
uniform float _Realistic;
uniform float _HeightOutput;
uniform float _HeightMin;
uniform float _HeightMax;

uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;
uniform vec3 u_Fog;

out vec4 o_Color;

// The same formula as the vertex stage, per pixel, so that heights need no interpolation.
float Waves(vec2 uv) {
  return _AmplitudeX * sin((uv.x + _OffsetX) * _FrequenceX + _WaterTime * _TimeMultiplierX) +
         _AmplitudeY * sin((uv.y - _OffsetY) * _FrequenceY + _WaterTime * _TimeMultiplierY);
}

void main() {
  float waves = Waves(v_Uv);
  if (_HeightOutput > 0.5) {
    float t = clamp((v_BaseY + waves - _HeightMin) / max(_HeightMax - _HeightMin, 1e-6), 0.0, 1.0);
    float scaled = t * 255.0;
    o_Color = vec4(floor(scaled) / 255.0, fract(scaled), 0.0, 1.0);
    return;
  }
  vec3 n = normalize(cross(dFdx(v_World), dFdy(v_World)));
  if (n.y < 0.0) n = -n;
  float amplitude = max(abs(_AmplitudeX) + abs(_AmplitudeY), 1e-4);
  float crest = clamp(0.5 + 0.5 * waves / amplitude, 0.0, 1.0);
  vec3 albedo = mix(_DeepColor.rgb, _Color.rgb, crest);
  float ndl = max(dot(n, -u_LightDir), 0.0);
  vec3 rgb = albedo * (u_Ambient + u_LightColor * ndl);
  float alpha = _Color.a;
  if (_Realistic > 0.5) {
    vec3 toEye = normalize(u_CameraPos - v_World);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    vec3 sky = vec3(0.62, 0.78, 0.92);
    rgb = mix(rgb, sky, 0.15 + 0.6 * fresnel);
    vec3 halfway = normalize(toEye - u_LightDir);
    rgb += u_LightColor * pow(max(dot(n, halfway), 0.0), 96.0) * 0.8;
    alpha = mix(alpha, 1.0, fresnel);
  }
  if (u_Fog.z > 0.5) {
    float f = clamp((u_Fog.y - v_ViewDepth) / max(u_Fog.y - u_Fog.x, 1e-4), 0.0, 1.0);
    rgb = mix(u_FogColor, rgb, f);
  }
  o_Color = vec4(rgb, alpha);
}
