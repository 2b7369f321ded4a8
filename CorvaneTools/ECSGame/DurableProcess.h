#pragma once
#include <algorithm>
#include <boost/describe.hpp>
#include <concepts>
#include <vector>

namespace CorvaneTools::ECSGame {

/// A saved timed process: progress in seconds towards a duration, at a speed, maybe paused.
struct DurableProcess {
  float elapsed = 0;
  float duration = 0;
  bool paused = false;
  /// The speed minus 1, so that a zero-filled process runs at speed 1.
  float _speedMinus1 = 0;
  bool ticksOffline = false;

  [[nodiscard]] float speed() const { return _speedMinus1 + 1; }
  void SetSpeed(float v) { _speedMinus1 = v - 1; }
  [[nodiscard]] float remaining() const { return duration - elapsed; }
  [[nodiscard]] float progress() const { return std::clamp(elapsed / duration, 0.0f, 1.0f); }
  void SetProgress(float p) { elapsed = std::clamp(duration * p, 0.0f, duration); }
  [[nodiscard]] bool finished() const { return elapsed >= duration; }

  static DurableProcess Create(float duration, float elapsed = 0, bool ticksOffline = false) {
    DurableProcess p;
    p.duration = duration;
    p.elapsed = elapsed;
    p.ticksOffline = ticksOffline;
    return p;
  }
};
BOOST_DESCRIBE_STRUCT(DurableProcess, (), (elapsed, duration, paused, _speedMinus1, ticksOffline))

/// What a process component offers to the systems that advance it.
template <class T>
concept IDurableProcess = requires(T p, const T cp, float f) {
  { cp.paused } -> std::convertible_to<bool>;
  { cp.finished() } -> std::convertible_to<bool>;
  { p.elapsed } -> std::convertible_to<float>;
  { cp.speed() } -> std::convertible_to<float>;
  { cp.ticksOffline } -> std::convertible_to<bool>;
};

/// Class-wide operations on process values.
struct DurableProcessUtils {
  template <IDurableProcess T>
  static void Tick(T& p, float deltaTime) {
    p.elapsed += p.speed() * deltaTime;
  }
  static DurableProcess Add(const DurableProcess& p1, const DurableProcess& p2);
  static DurableProcess SplitLoops(const DurableProcess& p, int loops);
  static DurableProcess SpeedUp(DurableProcess p, float speedMul);
  static DurableProcess WithProgress(DurableProcess p, float progress);
  /// One animation process for all frames together, at 30 frames a second.
  static DurableProcess Join(const std::vector<int>& frameCounts);
  /// The part of `p` that belongs to segment `ind` of an animation cut into `frameCounts` frames.
  static DurableProcess Split(const DurableProcess& p, int ind, const std::vector<int>& frameCounts);
};

}  // namespace CorvaneTools::ECSGame
