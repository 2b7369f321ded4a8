/*
 * Turns the standard steady and system clocks into seconds since construction and UTC ticks.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace platform {

static int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SteadyFrameClock::SteadyFrameClock() : startNs_(SteadyNs()) {}
double SteadyFrameClock::NowSeconds() const { return static_cast<double>(SteadyNs() - startNs_) * 1e-9; }

int64_t SystemUtcClock::UtcNowTicks() const {
  auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // A tick is 100 ns: one second after the Unix epoch adds 1,000,000,000 / 100 = 10,000,000 ticks.
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
}

}  // namespace platform
