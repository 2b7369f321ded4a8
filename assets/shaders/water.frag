#version 300 es
// Water lit by the scene's light through the normal of the wave formula itself. Simple water is
// one colour, lit; with _Realistic it shades from _Color near the banks to _DeepColor mid-river,
// lightens the crests, reflects the sky at grazing angles and catches the sun. For tests, with
// _HeightOutput the colour is the height of the displaced surface instead (the interpolated
// world position the vertex stage made), scaled from _HeightMin.._HeightMax into 16 bits (red
// high byte, green low byte), and with _NormalOutput the normal as n * 0.5 + 0.5.
precision highp float;

in vec2 v_Uv;
in float v_BaseY;
in vec3 v_World;
in float v_Fog;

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
uniform float _HeightMin;
uniform float _HeightMax;

// Compiled in or out per material rather than branched on per pixel.
#pragma switch _Realistic
#pragma switch _HeightOutput
#pragma switch _NormalOutput

uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;
uniform vec3 u_Fog;

out vec4 o_Color;

float PhaseX(vec2 uv) { return (uv.x + _OffsetX) * _FrequenceX + _WaterTime * _TimeMultiplierX; }
float PhaseY(vec2 uv) { return (uv.y - _OffsetY) * _FrequenceY + _WaterTime * _TimeMultiplierY; }

// The same formula as the vertex stage, per pixel, so that heights need no interpolation.
float Waves(vec2 uv) { return _AmplitudeX * sin(PhaseX(uv)) + _AmplitudeY * sin(PhaseY(uv)); }

// cos to within 0.001 (a parabola through the turn, refined once): a fraction of what the software
// rasteriser's own cos costs each pixel, and well under what an 8-bit colour shows.
float Cos(float x) {
  float t = fract(x * 0.15915494 + 0.75) * 2.0 - 1.0;  // x + pi/2, wrapped into a turn of [-1, 1)
  float y = 4.0 * t * (1.0 - abs(t));
  return y + 0.225 * (y * abs(y) - y);
}

// (-dh/dx, 1, -dh/dz) of the surface height, as the CPU's GetWaterNormal, but with the exact
// derivative of the waves in place of its central differences. The world (x, z) gradient comes
// from the change across the pixel quad of the values that are linear over the triangle (base
// height, uv) and of the position: the river's coordinates bend with the spline, so their world
// directions and scales come from the mesh rather than from fixed axes. The gradient is linear in
// those changes, so they are summed first and solved for once.
vec3 WaveNormal(vec2 uv) {
  vec2 worldPerX = dFdx(v_World.xz);
  vec2 worldPerY = dFdy(v_World.xz);
  float dWdu = _AmplitudeX * _FrequenceX * Cos(PhaseX(uv));
  float dWdv = _AmplitudeY * _FrequenceY * Cos(PhaseY(uv));
  float perX = dFdx(v_BaseY) + dWdu * dFdx(uv.x) + dWdv * dFdx(uv.y);
  float perY = dFdy(v_BaseY) + dWdu * dFdy(uv.x) + dWdv * dFdy(uv.y);
  float det = worldPerX.x * worldPerY.y - worldPerX.y * worldPerY.x;
  vec2 slope = abs(det) < 1e-14 ? vec2(0.0)
                                : vec2(perX * worldPerY.y - perY * worldPerX.y, perY * worldPerX.x - perX * worldPerY.x) / det;
  return normalize(vec3(-slope.x, 1.0, -slope.y));
}

void main() {
#if defined(_HeightOutput_ON)
  float t = clamp((v_World.y - _HeightMin) / max(_HeightMax - _HeightMin, 1e-6), 0.0, 1.0);
  float scaled = t * 255.0;
  o_Color = vec4(floor(scaled) / 255.0, fract(scaled), 0.0, 1.0);
#elif defined(_NormalOutput_ON)
  o_Color = vec4(WaveNormal(v_Uv) * 0.5 + 0.5, 1.0);
#else
  vec3 n = WaveNormal(v_Uv);
  vec3 toLight = -u_LightDir;
  float ndl = max(dot(n, toLight), 0.0);
  vec3 albedo = _Color.rgb;
  float alpha = _Color.a;
  vec3 rgb;
#if defined(_Realistic_ON)
  {
    // 0 at the banks, 1 mid-river: shallow water shows more of its bed and is lighter.
    float depth = smoothstep(0.0, 0.75, 1.0 - abs(2.0 * v_Uv.x - 1.0));
    albedo = mix(_Color.rgb, _DeepColor.rgb, depth);
    float amplitude = max(abs(_AmplitudeX) + abs(_AmplitudeY), 1e-4);
    float crest = clamp(0.5 + 0.5 * Waves(v_Uv) / amplitude, 0.0, 1.0);
    albedo *= mix(0.82, 1.0, crest);
    albedo = mix(albedo, mix(_Color.rgb, vec3(1.0), 0.6), 0.55 * smoothstep(0.55, 1.0, crest));
    rgb = albedo * (u_Ambient + u_LightColor * ndl);

    vec3 toEye = normalize(u_CameraPos - v_World);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 5.0);
    vec3 sky = u_Fog.z > 0.5 ? u_FogColor : vec3(0.68, 0.84, 0.95);
    rgb = mix(rgb, sky, 0.08 + 0.5 * fresnel);
    vec3 halfway = normalize(toEye + toLight);
    float ndh = max(dot(n, halfway), 0.0);
    // A broad sheen that follows the wave faces, and a small sun glint on top of it.
    rgb += u_LightColor * (0.18 * pow(ndh, 24.0) + 0.45 * pow(ndh, 220.0));
    alpha = mix(mix(0.7, 1.0, depth) * _Color.a, 1.0, fresnel);
  }
#else
  rgb = albedo * (u_Ambient + u_LightColor * ndl);
#endif
  rgb = mix(u_FogColor, rgb, v_Fog);
  alpha = mix(1.0, alpha, v_Fog);
  o_Color = vec4(rgb, alpha);
#endif
}
