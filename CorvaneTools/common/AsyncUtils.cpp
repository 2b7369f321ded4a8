/*
 * Builds small waiting routines from the platform's frame and time waits; an empty callback is
 * skipped, but the wait still takes place.
 */
#include "CorvaneTools/common/AsyncUtils.h"

#include "platform/core/Engine.h"

namespace CorvaneTools {

platform::Routine AsyncUtils::SecondsWithProgress(float duration, std::function<void(float)> onProgressUpdated,
                                                  bool realTime) {
  float elapsed = 0;
  for (;;) {
    // Tested before the division, so a duration of 0 reports 1 and ends without dividing. It also
    // makes the last report exactly 1: for duration 1 and frames of 0.4 the reports are 0, 0.4,
    // 0.8 and 1.
    if (elapsed >= duration) {
      if (onProgressUpdated) onProgressUpdated(1);
      co_return;
    }
    if (onProgressUpdated) onProgressUpdated(elapsed / duration);
    elapsed += realTime ? platform::Time::unscaledDeltaTime() : platform::Time::deltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
}

platform::Routine AsyncUtils::ExecuteAfter(float duration, std::function<void()> action) {
  co_await platform::WaitForSeconds{duration};
  if (action) action();
}

platform::Routine AsyncUtils::ExecuteAfterRealTime(float duration, std::function<void()> action) {
  co_await platform::WaitForSecondsRealtime{duration};
  if (action) action();
}

platform::Routine AsyncUtils::ExecuteNextFrame(std::function<void()> action) {
  co_await platform::WaitForEndOfFrame{};
  if (action) action();
}

platform::Routine AsyncUtils::ExecuteAfterFrames(int frames, std::function<void()> action) {
  co_await FramesCount(frames);
  if (action) action();
}

platform::Routine AsyncUtils::FramesCount(int frames) {
  // Zero or a negative count waits for no frame, so ExecuteAfterFrames then calls its action
  // without a frame's delay.
  for (int i = 0; i < frames; ++i) co_await platform::WaitForEndOfFrame{};
}

}  // namespace CorvaneTools
