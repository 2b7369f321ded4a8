/*
 * Follows one pointer from press to lift and stamps the time when a lift ends a drag, which
 * movedRecently() compares with the clock. A press becomes a drag once it strays past a threshold
 * from its start point, and stays one until the lift even if it returns.
 */
#include "CorvaneTools/ui/input/TouchMovedRecently.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Input.h"

namespace CorvaneTools {

using platform::Input;

namespace {
double Now() { return platform::Engine::Current().unscaledTime(); }

/// The pointer's position: the first finger, else the mouse.
glm::vec2 PointerPosition() { return Input::touchCount() > 0 ? Input::touches().front().position : Input::mousePosition(); }
}  // namespace

void TouchMovedRecently::Awake() { instance = this; }

void TouchMovedRecently::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TouchMovedRecently::Start() {
  // Squared so that Update can compare without a root: a 1080 px side gives 32.4 px, stored as
  // 1049.76.
  const float side = static_cast<float>(std::min(platform::Screen::width(), platform::Screen::height()));
  dragThresholdPxSqr = (dragThreshold * side) * (dragThreshold * side);
}

void TouchMovedRecently::Update() {
  const bool down = Input::touchCount() > 0 || Input::GetMouseButton(0);
  if (down) {
    const glm::vec3 pos(PointerPosition(), 0.0f);
    if (!inTap) {
      inTap = true;
      tapStartPos = pos;
    } else if (!inDraggingTap) {
      const glm::vec3 d = pos - tapStartPos;
      if (glm::dot(d, d) > dragThresholdPxSqr) inDraggingTap = true;
    }
    return;
  }
  if (inTap) {
    // Only drags set the time, so a plain tap doesn't make movedRecently() true.
    if (inDraggingTap) draggingTapFinishTime = Now();
    inTap = false;
    inDraggingTap = false;
  }
}

bool TouchMovedRecently::movedRecently() const {
  return inDraggingTap || Now() < draggingTapFinishTime + delayAfterDragging;
}

}  // namespace CorvaneTools
