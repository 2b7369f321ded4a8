#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace CorvaneTools {

/// Tells whether the pointer was dragging a moment ago, so that a tap handler can ignore the lift
/// that ends a drag. Times are real seconds, so that it works while the game is paused. The most
/// recently created one is `instance`.
class TouchMovedRecently : public platform::Component {
 public:
  static inline TouchMovedRecently* instance = nullptr;

  glm::vec3 tapStartPos{0.0f};
  bool inTap = false;
  /// A fraction of the smaller screen side.
  float dragThreshold = 0.03f;
  float dragThresholdPxSqr = 0.0f;
  bool inDraggingTap = false;
  double draggingTapFinishTime = -1e9;
  float delayAfterDragging = 0.2f;

  /// Dragging now, or stopped dragging less than delayAfterDragging ago.
  [[nodiscard]] bool movedRecently() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
};

}  // namespace CorvaneTools
