#pragma once
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace Keelhart {

/// The two crossing sine waves shared by the river and the stand-alone water pieces, with the
/// values the water shader reads. The shader adds exactly Waves() of the mesh's texture
/// coordinates to the mesh's height, so each water body lays out its drawn mesh with its own
/// coordinates and base height.
struct WaveFields {
  float frequenceX = 0.143f;
  float frequenceY = 0.387f;
  float amplitudeX = 0.857f;
  float amplitudeY = 0.988f;
  float wavesSpeed = 1;
  float timeMultiplierX = 0.435f;
  float timeMultiplierY = 0.857f;
  float offsetX = 0;
  float offsetY = 0;
  float waterTime = 0;

  /// Wave height over the base at lateral coordinate u and longitudinal coordinate v.
  [[nodiscard]] float Waves(float u, float v) const {
    return amplitudeX * std::sin((u + offsetX) * frequenceX + waterTime * timeMultiplierX) +
           amplitudeY * std::sin((v - offsetY) * frequenceY + waterTime * timeMultiplierY);
  }

  using Property = std::pair<std::string_view, float>;
  /// The shader properties, in the order they are written each frame. The river writes the
  /// phase offsets too: its height formula uses them, and the shader must draw that height.
  [[nodiscard]] std::array<Property, 9> ShaderProperties() const {
    return {{{"_FrequenceX", frequenceX},
             {"_FrequenceY", frequenceY},
             {"_AmplitudeX", amplitudeX},
             {"_AmplitudeY", amplitudeY},
             {"_TimeMultiplierX", timeMultiplierX},
             {"_TimeMultiplierY", timeMultiplierY},
             {"_WaterTime", waterTime},
             {"_OffsetX", offsetX},
             {"_OffsetY", offsetY}}};
  }
};

}  // namespace Keelhart
