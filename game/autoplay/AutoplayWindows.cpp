#include "game/autoplay/AutoplayWindows.h"

#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "game/levels_flow/KeelhartEndLevelWindows.h"
#include "game/ui/TapPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Keelhart {
namespace {

/// Seconds a button is looked at before the tap.
constexpr float kLookSeconds = 0.2f;
/// Seconds the bot waits for a requested ad to open before it would press again.
constexpr float kAdOpenSeconds = 3.0f;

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
  return count << 8 | static_cast<uint64_t>(CorvaneTools::ui::Windows::screenOrientation());
}

void AutoplayWindows::OnLevelEnded(bool won, int32_t index, bool last) {
  last_ = last;
  if (won) {
    ++wins_;
    lossesHere_ = 0;
    return;
  }
  if (index != lossIndex_) lossesHere_ = 0;
  lossIndex_ = index;
  ++lossesHere_;
}

std::optional<glm::vec2> AutoplayWindows::NextTap(float dt) {
  Choice want = Choice::None;
  const platform::Button* button = nullptr;
  // An ad on screen comes first: watched to its end, then closed.
  const platform::Engine& engine = platform::Engine::Current();
  if (auto* ad = ad_.Find(engine)) {
    want = Choice::CloseAd;
    button = ad->videoIsFinished() ? ad->close.get() : nullptr;
  } else if (cooldown_ > 0) {
    cooldown_ -= dt;  // an ad was asked for: it takes a moment to open
  } else if (auto* w = win_.Get(engine, [] { return CorvaneTools::ui::Window::Get<KeelhartWinLevelWindow>(); }, StackKey());
      w && w->shown() && w->buttonsParent && w->buttonsParent->activeSelf()) {
    const platform::Button* multiply = w->xAdRewardForButton ? w->xAdRewardForButton->button.get() : nullptr;
    if (wins_ % 2 == 0 && TapPoint(multiply)) {
      want = Choice::Multiply;
      button = multiply;
    } else {
      want = Choice::Next;
      button = w->nextLevelButton.get();
    }
  } else if (auto* l = lose_.Get(engine, [] { return CorvaneTools::ui::Window::Get<KeelhartLoseLevelWindow>(); }, StackKey());
             l && l->shown()) {
    const platform::Button* cont = l->continueForAdButton ? l->continueForAdButton->button.get() : nullptr;
    if (lossesHere_ == 1 && !last_ && TapPoint(cont)) {
      want = Choice::Continue;
      button = cont;
    } else {
      want = Choice::Restart;
      button = l->restartLevelButton.get();
    }
  }
  const std::optional<glm::vec2> at = TapPoint(button);
  if (!at) want = Choice::None;
  seenSeconds_ = want == seen_ ? seenSeconds_ + dt : 0.0f;
  seen_ = want;
  if (want == Choice::None || seenSeconds_ < kLookSeconds) return std::nullopt;
  seen_ = Choice::None;
  seenSeconds_ = 0;
  lastChoice_ = want;
  if (want == Choice::Restart) lossesHere_ = 0;
  if (want == Choice::Multiply || want == Choice::Continue) cooldown_ = kAdOpenSeconds;
  platform::Log::Info(std::string("Autoplay: tapping ") + Name(want));
  return at;
}

}  // namespace Keelhart
