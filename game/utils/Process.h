#pragma once
#include <algorithm>
#include <cmath>

namespace HcUtils {

/// A running stretch of time with its progress in a few shapes.
class Process {
 public:
  float elapsed = 0;
  float duration = 0;
  bool isGoing = false;

  Process() = default;
  explicit Process(float duration) : duration(duration), isGoing(duration >= 0) {}

  /// Adds the time while it has not passed the duration.
  void OnUpdate(float deltaTime) {
    if (elapsed <= duration) elapsed += deltaTime;
  }
  [[nodiscard]] bool isFinished() const { return elapsed > duration; }
  [[nodiscard]] float progress() const { return elapsed / Divisor(); }
  [[nodiscard]] float smoothProgress() const {
    const float t = std::clamp(elapsed / Divisor(), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  }
  [[nodiscard]] float easeOutProgress() const { return std::sin(elapsed / Divisor() * 1.5707963f); }

  void Start(float newDuration) {
    elapsed = 0;
    duration = newDuration;
    isGoing = newDuration >= 0;
  }
  void StopProcess() {
    elapsed = 0;
    isGoing = false;
  }
  /// Stops only a finished process; true when it did.
  bool StopIsFinished() {
    if (!isFinished()) return false;
    StopProcess();
    return true;
  }

 private:
  [[nodiscard]] float Divisor() const { return duration == 0 ? 1.0f : duration; }
};

}  // namespace HcUtils
