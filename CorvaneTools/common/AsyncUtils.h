#pragma once
#include <functional>

#include "platform/core/Routine.h"

namespace CorvaneTools {

/// Waiting routines; they wait and resume on the main loop.
class AsyncUtils {
 public:
  /// Reports progress 0..1 once a frame until `duration` has passed (1 at once for 0).
  static platform::Routine SecondsWithProgress(float duration, std::function<void(float)> onProgressUpdated,
                                               bool realTime = false);
  /// Calls `action` after `duration` seconds of scaled time.
  static platform::Routine ExecuteAfter(float duration, std::function<void()> action);
  static platform::Routine ExecuteAfterRealTime(float duration, std::function<void()> action);
  /// Calls `action` at the end of the current frame.
  static platform::Routine ExecuteNextFrame(std::function<void()> action);
  static platform::Routine ExecuteAfterFrames(int frames, std::function<void()> action);
  /// Waits for the end of a frame `frames` times.
  static platform::Routine FramesCount(int frames);
};

}  // namespace CorvaneTools
