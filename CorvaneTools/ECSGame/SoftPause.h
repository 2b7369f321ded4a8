#pragma once
#include <memory>

#include "platform/core/Routine.h"

namespace CorvaneTools::ECSGame {

/// One owner's soft pause of the game clock (GameTime): Take() eases the clock to a stop over
/// `seconds` of real time, Give() eases it back. It stops only a running clock and gives back only
/// the stop it made: a clock already paused (an ad, the developer panel, a developer's pause) or
/// in the middle of another soft change is left as it is, and so is a clock that someone else has
/// set going again meanwhile. Taking again while the clock eases back stops it again.
class SoftPause {
 public:
  static constexpr float kDefaultSeconds = 0.25f;

  explicit SoftPause(float seconds = kDefaultSeconds);
  ~SoftPause();
  SoftPause(const SoftPause&) = delete;
  SoftPause& operator=(const SoftPause&) = delete;

  void Take();
  void Give();
  /// Taken and not given back.
  [[nodiscard]] bool taken() const;
  /// The clock stands still (or eases) because of this pause.
  [[nodiscard]] bool holding() const;

 private:
  struct State;
  static platform::Routine Run(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace CorvaneTools::ECSGame
