/*
 * Turns the end of a level into taps on the windows that follow it. OnLevelEnded keeps the win and
 * loss counts, and NextTap, called once a frame, reads them to pick one button and gives its
 * position once it has been looked at long enough. It must hear of the level's end before the
 * window is handled, since the counts decide which button is wanted.
 */
#include "game/autoplay/AutoplayWindows.h"

#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "game/autoplay/AutoplayTuning.h"
#include "game/levels/flow/KeelhartEndLevelWindows.h"
#include "game/ui/TapPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Keelhart {

using namespace AutoplayTuning;

namespace {

const char* Name(AutoplayWindows::Choice c) {
  switch (c) {
    case AutoplayWindows::Choice::Next: return "next";
    case AutoplayWindows::Choice::Multiply: return "the rewarded offer";
    case AutoplayWindows::Choice::Continue: return "continue for an ad";
    case AutoplayWindows::Choice::Restart: return "restart";
    case AutoplayWindows::Choice::CloseAd: return "the ad's close button";
    case AutoplayWindows::Choice::None: break;
  }
  return "nothing";
}

}  // namespace

uint64_t AutoplayWindows::StackKey() {
  // A window of the stack is looked up by its type, among the windows that fit the screen's orientation.
  const CorvaneTools::ui::Windows* stack = CorvaneTools::ui::Windows::instance();
  const uint64_t count = stack ? stack->windows.size() : 0;
  // The count sits above the low eight bits, which hold the orientation: 3 windows at orientation
  // 1 give 769.
  return count << 8 | static_cast<uint64_t>(CorvaneTools::ui::Windows::screenOrientation());
}

void AutoplayWindows::OnLevelEnded(bool won, int32_t index, bool last) {
  st_.last = last;
  if (won) {
    ++st_.wins;
    st_.lossesHere = 0;
    return;
  }
  // Losses add up only on one level; a loss on another index starts again from 1.
  if (index != st_.lossIndex) st_.lossesHere = 0;
  st_.lossIndex = index;
  ++st_.lossesHere;
}

std::optional<glm::vec2> AutoplayWindows::NextTap(float dt) {
  Choice want = Choice::None;
  const platform::Button* button = nullptr;
  // An ad on screen comes first: watched to its end, then closed.
  const platform::Engine& engine = platform::Engine::Current();
  if (auto* ad = ad_.Find(engine)) {
    want = Choice::CloseAd;
    button = ad->videoIsFinished() ? ad->close.get() : nullptr;
  } else if (st_.cooldown > 0) {
    // Runs down only while no ad is found, and keeps the windows underneath from being tapped
    // meanwhile.
    st_.cooldown -= dt;  // an ad was asked for: it takes a moment to open
  } else if (auto* w = win_.Get(engine, [] { return CorvaneTools::ui::Window::Get<KeelhartWinLevelWindow>(); }, StackKey());
      w && w->shown() && w->buttonsParent && w->buttonsParent->activeSelf()) {
    const platform::Button* multiply = w->xAdRewardForButton ? w->xAdRewardForButton->button.get() : nullptr;
    // The win is already counted here, so wins 2, 4 and so on take the offer, if its button can be
    // tapped.
    if (st_.wins % 2 == 0 && TapPoint(multiply)) {
      want = Choice::Multiply;
      button = multiply;
    } else {
      want = Choice::Next;
      button = w->nextLevelButton.get();
    }
  } else if (auto* l = lose_.Get(engine, [] { return CorvaneTools::ui::Window::Get<KeelhartLoseLevelWindow>(); }, StackKey());
             l && l->shown()) {
    const platform::Button* cont = l->continueForAdButton ? l->continueForAdButton->button.get() : nullptr;
    if (st_.lossesHere == 1 && !st_.last && TapPoint(cont)) {
      want = Choice::Continue;
      button = cont;
    } else {
      want = Choice::Restart;
      button = l->restartLevelButton.get();
    }
  }
  const std::optional<glm::vec2> at = TapPoint(button);
  if (!at) want = Choice::None;
  // A new choice starts at 0: with dt 0.1 the tap comes on the third frame. A button without a tap
  // point resets the wait.
  st_.seenSeconds = want == st_.seen ? st_.seenSeconds + dt : 0.0f;
  st_.seen = want;
  if (want == Choice::None || st_.seenSeconds < kButtonLookSeconds) return std::nullopt;
  st_.seen = Choice::None;
  st_.seenSeconds = 0;
  st_.lastChoice = want;
  // The next loss on this level counts as the first again, so continuing is open once more.
  if (want == Choice::Restart) st_.lossesHere = 0;
  if (want == Choice::Multiply || want == Choice::Continue) st_.cooldown = kAdOpenSeconds;
  platform::Log::Info(std::string("Autoplay: tapping ") + Name(want));
  return at;
}

}  // namespace Keelhart
