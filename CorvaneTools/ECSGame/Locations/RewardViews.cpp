/*
 * Shows a gained reward as text, counting it up from 0 over the view's duration in unscaled time
 * while a tween plays once. The routine works from local copies and a reference to the view,
 * because the view can disappear between two frames.
 */
#include "CorvaneTools/ECSGame/Locations/RewardViews.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"

namespace CorvaneTools::ECSGame::Locations {
namespace {

/// The reward as the money texts show it.
std::string RewardText(double reward) {
  // Placeholder until the money texts land: whole units.
  return std::to_string(static_cast<long long>(std::llround(reward)));
}

}  // namespace

void GainedRewardView::SetReward(double reward) {
  if (platform::UIText* t = rewardText.get()) t->text = RewardText(reward);
}

void GainedRewardView::PlayTween() {
  if (ui::TweenInTime* t = tween.get()) t->SetEnabled(true);
}

platform::Routine GainedRewardView::ShowingReward(double reward) {
  platform::Ref<GainedRewardView> self(this);
  platform::Ref<ui::TweenInTime> tw = tween;
  if (ui::TweenInTime* t = tw.get()) t->PlayOnce();
  const float d = duration;
  float elapsed = 0.0f;
  // This condition runs before the check on self, so it uses only locals. With reward 200 and
  // duration 2, the text shows 50 at 0.5 seconds.
  while (elapsed < d) {
    if (!self) co_return;
    self->SetReward(reward * static_cast<double>(elapsed / d));
    elapsed += platform::Engine::Current().unscaledDeltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
  if (!self) co_return;
  // The loop stops short of the full ratio, so the exact reward is written here.
  self->SetReward(reward);
  // Ends once the tween is disabled or gone.
  co_await platform::WaitWhile([tw] { return tw && tw->enabled(); });
}

}  // namespace CorvaneTools::ECSGame::Locations
