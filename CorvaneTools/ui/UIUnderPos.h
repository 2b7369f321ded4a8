#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"

namespace CorvaneTools::ui {

/// Which UI elements are under the fingers (or the mouse), leaving out those of the world canvas,
/// so that game input can ignore touches that land on the UI. The most recent one is `instance`.
class UIUnderPos : public platform::Component {
 public:
  /// The canvas of world-space markers that does not count as UI.
  platform::Ref<platform::Canvas> rootOfWorld;
  platform::Ref<platform::SceneObject> rootTransformOfWorld;
  std::vector<platform::Ref<platform::SceneObject>> uiUnderFingers;
  float underFingersLastTime = -1.0f;
  std::vector<platform::RaycastResult> hits;

  [[nodiscard]] static UIUnderPos* instance() { return instance_; }
  void Awake() override { instance_ = this; }
  void OnDestroy() override;

  /// At least one UI element is under a finger (or the mouse).
  [[nodiscard]] bool FingersAboveUI();
  /// Calls `onUIUnderPos` for each element under every touch, or under the mouse without touches
  /// (refreshed at most once per moment of real time).
  void IterateUIUnderFingers(const std::function<void(platform::SceneObject&)>& onUIUnderPos);
  /// Calls `onUIUnderPos` for each element under a screen point.
  void IterateUIUnderPos(glm::vec2 screenPos, const std::function<void(platform::SceneObject&)>& onUIUnderPos);

 private:
  static inline UIUnderPos* instance_ = nullptr;
};

}  // namespace CorvaneTools::ui
