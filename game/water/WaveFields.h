#pragma once
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace Keelhart {

/// The two crossing sine waves shared by the river and the stand-alone water pieces, with the
/// values the water shader reads. The shader evaluates exactly Waves() from these properties.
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
  /// The shader properties of the river, in the order they are written each frame.
  [[nodiscard]] std::array<Property, 7> RiverProperties() const {
    return {{{"_FrequenceX", frequenceX},
             {"_FrequenceY", frequenceY},
             {"_AmplitudeX", amplitudeX},
             {"_AmplitudeY", amplitudeY},
             {"_TimeMultiplierX", timeMultiplierX},
             {"_TimeMultiplierY", timeMultiplierY},
             {"_WaterTime", waterTime}}};
  }
  /// A stand-alone piece also writes its phase offsets.
  [[nodiscard]] std::array<Property, 9> SegmentProperties() const {
    const auto r = RiverProperties();
    return {{r[0], r[1], r[2], r[3], r[4], r[5], r[6], {"_OffsetX", offsetX}, {"_OffsetY", offsetY}}};
  }
};

}  // namespace Keelhart
