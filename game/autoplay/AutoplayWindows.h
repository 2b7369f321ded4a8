#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "game/autoplay/AutoplayLookups.h"

namespace CorvaneTools::services {
class VideoAdNativeWindow;
}

namespace Keelhart {

class KeelhartWinLevelWindow;
class KeelhartLoseLevelWindow;

/// The bot between levels, at the windows: it taps their buttons as a player would. It takes the
/// rewarded offer on every second win and watches the ad to its end, continues once for an ad
/// after a loss and restarts after a second loss on the same level.
class AutoplayWindows {
 public:
  enum class Choice { None, Next, Multiply, Continue, Restart, CloseAd };

  /// A level ended; `last`: no further level is to be played (a loss then restarts).
  void OnLevelEnded(bool won, int32_t index, bool last);
  /// Where to tap this frame, `dt` seconds after the last, or none (nothing to press yet). Each
  /// button is looked at for a moment before it is tapped.
  std::optional<glm::vec2> NextTap(float dt);
  [[nodiscard]] Choice lastChoice() const { return st_.lastChoice; }
  [[nodiscard]] int wins() const { return st_.wins; }
  /// What a look-up of the window stack reads besides the scene: its size and the screen's orientation.
  [[nodiscard]] static uint64_t StackKey();

 private:
  /// What the bot remembers between taps.
  struct State {
    int wins = 0;
    int32_t lossIndex = -1;
    int lossesHere = 0;
    bool last = false;
    Choice seen = Choice::None;
    float seenSeconds = 0;
    float cooldown = 0;  // real seconds
    Choice lastChoice = Choice::None;
  };
  State st_;
  HeldLookup<CorvaneTools::services::VideoAdNativeWindow> ad_;
  HeldLookup<KeelhartWinLevelWindow> win_;
  HeldLookup<KeelhartLoseLevelWindow> lose_;
};

}  // namespace Keelhart
