#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "CorvaneTools/ui/input/TouchesManager.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace HcUtils {

enum class SwipeType { None = 0, Up = 1, Down = 2, Right = 3, Left = 4 };

/// Classifies the first fast movement of the active touch as a swipe and lets routines wait for a
/// swipe or for the finger to lift. Each touch gives at most one swipe. The most recently created
/// one is `instance`.
class InputProcessor : public platform::Component {
 public:
  static inline InputProcessor* instance = nullptr;

  /// The touch that already produced a swipe.
  std::shared_ptr<CorvaneTools::Touch> usedTouch;
  SwipeType lastSwipe = SwipeType::None;
  /// Per-frame movement in pixels above which a movement is a swipe.
  float minDistance = 10.0f;

  /// The mouse touch if present, else finger 0, else none; as of this frame's step.
  [[nodiscard]] CorvaneTools::Touch* ActiveTouch() const { return activeTouch_.get(); }
  /// (x / width - 0.5, y / height - 0.5) of the active touch; (0, 0) without one.
  [[nodiscard]] glm::vec2 GetScreenCenterOffset() const;
  /// Completes in the first frame in which the last swipe is `swipeType`, then resets it.
  platform::Routine AwaitSwipe(SwipeType swipeType);
  /// Completes in the first frame without an active touch and resets the last swipe.
  platform::Routine AwaitNoTouch();

  /// The swipe of a per-frame movement.
  [[nodiscard]] static SwipeType Classify(glm::vec2 movement);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  std::shared_ptr<CorvaneTools::Touch> activeTouch_;
};

}  // namespace HcUtils
