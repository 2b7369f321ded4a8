/*
 * Shows a reward amount, either at once or counted up beside a one-shot tween. ShowingReward()
 * drives SetReward() frame by frame and finishes when the tween does.
 */
#include "CorvaneTools/views/Locations/RewardViews.h"

#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ECSGame::Locations {
void GainedRewardView::SetReward(double reward) {
  if (platform::UIText* t = rewardText.get()) t->text = Player::Money::MoneyText::ToStringWithSuffixes(reward);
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
  while (elapsed < d) {
    if (!self) co_return;
    // Linear: with a reward of 200 and a duration of 0.5, the text stands at 100 after 0.25 s. A
    // duration of zero skips the loop.
    self->SetReward(reward * static_cast<double>(elapsed / d));
    elapsed += platform::Engine::Current().unscaledDeltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
  if (!self) co_return;
  // The loop ends short of the full amount, so the exact reward is written here.
  self->SetReward(reward);
  while (tw && tw->enabled()) co_await platform::NextFrame{};
}

}  // namespace CorvaneTools::ECSGame::Locations
