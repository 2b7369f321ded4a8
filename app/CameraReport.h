#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Ref.h"

namespace platform {
class Camera;
class Engine;
}  // namespace platform

namespace Keelhart {
class KeelhartLevelView;
}

namespace Keelhart::app {

/// Where the boats of one frame lie in the level camera's view.
struct BoatFraming {
  /// Both boats' centres lie inside the view inset by `kMargin` on every side.
  bool bothVisible = false;
  /// The ship's centre lies in the view's lower two thirds.
  bool shipInLowerTwoThirds = false;

  static constexpr float kMargin = 0.05f;

  /// From the camera's projection alone: needs no drawing.
  [[nodiscard]] static BoatFraming Of(const platform::Camera& camera, const glm::vec3& ship, const glm::vec3& tug);
};

/// Gathers, over every frame of a level being played, how well the level camera frames the
/// boats and how fast its view turns: the report's "camera" block.
class CameraReport {
 public:
  /// Looks at the frame just run; counts it when a level is being played.
  void Sample(const platform::Engine& engine);
  /// playingFrames, bothBoatsVisible and shipInLowerTwoThirds (fractions of the playing frames),
  /// maxTurnDegPerSec; the same for each level played, under "levels".
  [[nodiscard]] nlohmann::json Json() const;

  /// Degrees between two orientations of a view.
  [[nodiscard]] static float TurnDegrees(const glm::quat& from, const glm::quat& to);

 private:
  struct Tally {
    long long playing = 0, bothVisible = 0, shipLower = 0;
    float maxTurn = 0;
    void Add(const BoatFraming& f, std::optional<float> turn);
    [[nodiscard]] nlohmann::json Json() const;
  };
  platform::Ref<KeelhartLevelView> view_;
  Tally all_;
  /// By level index.
  std::map<int32_t, Tally> levels_;
  /// The view of the previous frame, while it was being played through the same camera.
  std::optional<glm::quat> lastRotation_;
  platform::Ref<platform::Camera> lastCamera_;
};

}  // namespace Keelhart::app
