#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Camera;
}

namespace HcUtils {

/// Follows the average of its targets with critically damped smoothing, after everything else of
/// the frame has moved.
class CameraFollow : public platform::Component {
 public:
  /// The objects whose positions are averaged.
  std::vector<platform::Ref<platform::SceneObject>> targets;
  platform::Transform* _transform = nullptr;
  glm::vec3 targetPosition{0.0f};
  /// Smoothing state.
  glm::vec3 velocity{0.0f};
  /// Smoothing time in seconds.
  float smooth = 1;
  /// Speed cap of the smoothing.
  float maxSpeed = 1;
  glm::vec3 targetOffset{0.0f};
  float camSize = 0;
  float zoomSize = 0;
  platform::Ref<platform::Camera> camera;
  bool followRotation = false;

  /// Late in every phase, so that it sees where everything else moved this frame.
  static constexpr int kExecutionOrder = 10000;

  CameraFollow() { SetExecutionOrder(kExecutionOrder); }

  void InitTargets(std::vector<platform::SceneObject*> transforms);
  /// Eases the orthographic size to half of what it was.
  void Zoom();

  void Awake() override;
  void LateUpdate() override;

 private:
  platform::Routine Zooming();
};

}  // namespace HcUtils
