/*
 * Turns touch movement into swipes that routines can await. Update picks the active touch each
 * frame, classifies its first movement beyond minDistance into lastSwipe, and remembers that touch
 * as used. The awaiting routines poll this state and reset lastSwipe when they finish, so one
 * swipe is consumed by the wait it completes.
 */
#include "CorvaneTools/ui/input/InputProcessor.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/Input.h"

namespace HcUtils {

using CorvaneTools::TouchesManager;

void InputProcessor::Awake() {
  instance = this;
  TouchesManager::instance();
}

void InputProcessor::OnDestroy() {
  if (instance == this) instance = nullptr;
}

SwipeType InputProcessor::Classify(glm::vec2 movement) {
  // A zero dx is replaced to keep the ratio finite: (0, 12) gives 12000 and so Up. Slopes from 0.3
  // to 0.7 are too diagonal to name: (10, 5) gives 0.5 and None.
  const float dx = movement.x == 0.0f ? 0.001f : movement.x;
  const float dy = movement.y;
  const float r = std::abs(dy / dx);
  if (dy > 0 && r > 0.7f) return SwipeType::Up;
  if (dy < 0 && r > 0.7f) return SwipeType::Down;
  if (dx > 0 && r < 0.3f) return SwipeType::Right;
  if (dx < 0 && r < 0.3f) return SwipeType::Left;
  return SwipeType::None;
}

void InputProcessor::Update() {
  TouchesManager* manager = TouchesManager::existing();
  activeTouch_.reset();
  if (manager && !manager->touches.empty()) {
    activeTouch_ = manager->GetTouchShared(-1);
    if (!activeTouch_) activeTouch_ = manager->GetTouchShared(0);
  }
  if (!activeTouch_) {
    usedTouch.reset();
    return;
  }
  if (activeTouch_ == usedTouch) return;
  platform::Log::Info("TouchDetected");
  const glm::vec2 d = activeTouch_->deltaScreenCoo;
  // Squared lengths are compared, strictly: at the default 10, a movement of (8, 6) has 100 and
  // does not pass.
  if (glm::dot(d, d) > minDistance * minDistance) {
    lastSwipe = Classify(d);
    // The touch is used up even when Classify returned None, so a diagonal start cannot become a
    // swipe later.
    usedTouch = activeTouch_;
  }
}

glm::vec2 InputProcessor::GetScreenCenterOffset() const {
  if (!activeTouch_) return glm::vec2(0.0f);
  const glm::vec2 size = platform::Screen::size();
  return {activeTouch_->currScreenCoo.x / size.x - 0.5f, activeTouch_->currScreenCoo.y / size.y - 0.5f};
}

platform::Routine InputProcessor::AwaitSwipe(SwipeType swipeType) {
  // The condition also holds once the component is gone, which ends the wait and leads to the
  // throw instead of waiting forever.
  platform::Ref<InputProcessor> self(this);
  // A named awaitable: g++ 12 destroys a temporary one holding a heap-stored condition twice.
  platform::WaitUntil swiped{[self, swipeType] { return !self || self->lastSwipe == swipeType; }};
  co_await swiped;
  if (!self) throw std::runtime_error("InputProcessor was destroyed while a routine waited for a swipe");
  self->lastSwipe = SwipeType::None;
}

platform::Routine InputProcessor::AwaitNoTouch() {
  platform::Ref<InputProcessor> self(this);
  platform::WaitUntil lifted{[self] { return !self || !self->activeTouch_; }};
  co_await lifted;
  if (!self) throw std::runtime_error("InputProcessor was destroyed while a routine waited for the touch to lift");
  self->lastSwipe = SwipeType::None;
}

}  // namespace HcUtils
