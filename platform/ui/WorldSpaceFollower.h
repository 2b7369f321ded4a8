#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Camera;
class CanvasGroup;

/// Keeps a UI rectangle over a world point (a marker or a health bar over a boat): each late step,
/// after the camera rigs, the point (`target`'s position plus `worldOffset`) is projected through
/// `worldCamera` and the rectangle is moved there in its parent rectangle. While the point is behind
/// the camera, or the target is gone, the rectangle is hidden through a canvas group on its object
/// (added when missing): alpha 0 and no pointer hits; its alpha comes back when shown again.
class WorldSpaceFollower : public Component {
 public:
  Ref<SceneObject> target;
  /// Added to the target's world position.
  glm::vec3 worldOffset{0.0f};
  /// The camera that sees the world; null: the main camera.
  Ref<Camera> worldCamera;

  WorldSpaceFollower() { SetExecutionOrder(ExecutionOrders::kAfterCamera); }

  /// Whether the point was in front of the camera at the last step.
  [[nodiscard]] bool isVisible() const { return visible_; }
  /// Projects and places now (also done every late step).
  void Follow();

  void Awake() override;
  void LateUpdate() override { Follow(); }

 private:
  void SetVisible(bool visible);

  CanvasGroup* group_ = nullptr;
  bool visible_ = true;
  float shownAlpha_ = 1.0f;
  bool shownBlocksRaycasts_ = true;
};

}  // namespace platform
