#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace Keelhart {

/// A broken-off piece that sinks on its own from where it was when it appeared: it drifts down,
/// noses under and is switched off once deep enough. No physics body, so it costs nothing.
class SinkingPiece : public platform::Component {
 public:
  /// Metres per second squared downward (water slows it well below gravity).
  float sinkAcceleration = 1.2f;
  /// Degrees per second it noses down.
  float pitchSpeed = 14.0f;
  /// Below this depth it switches itself off.
  float hideDepth = 12.0f;

  void OnEnable() override;
  void Update() override;

 private:
  glm::vec3 position_{0.0f}, velocity_{0.0f};
  glm::quat rotation_{1, 0, 0, 0};
  float startY_ = 0;
};

}  // namespace Keelhart
