#pragma once
#include <cstdint>

namespace platform {

/// Monotonic seconds for the frame loop and real-time waits.
class IFrameClock {
 public:
  virtual ~IFrameClock() = default;
  [[nodiscard]] virtual double NowSeconds() const = 0;
};

/// The UTC wall clock in ticks of 100 ns since 1 January of year 1.
class IUtcClock {
 public:
  virtual ~IUtcClock() = default;
  [[nodiscard]] virtual int64_t UtcNowTicks() const = 0;
};

class SteadyFrameClock final : public IFrameClock {
 public:
  SteadyFrameClock();
  [[nodiscard]] double NowSeconds() const override;

 private:
  int64_t startNs_;
};

class SystemUtcClock final : public IUtcClock {
 public:
  [[nodiscard]] int64_t UtcNowTicks() const override;
};

/// A clock that moves only when told: for tests and deterministic runs.
class ManualFrameClock final : public IFrameClock {
 public:
  [[nodiscard]] double NowSeconds() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  void Set(double seconds) { now_ = seconds; }

 private:
  double now_ = 0;
};

class ManualUtcClock final : public IUtcClock {
 public:
  explicit ManualUtcClock(int64_t ticks = 0) : ticks_(ticks) {}
  [[nodiscard]] int64_t UtcNowTicks() const override { return ticks_; }
  void AdvanceSeconds(double seconds) { ticks_ += static_cast<int64_t>(seconds * 10'000'000.0); }
  void Set(int64_t ticks) { ticks_ = ticks; }

 private:
  int64_t ticks_;
};

/// Ticks between 0001-01-01 and the Unix epoch.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;

}  // namespace platform
