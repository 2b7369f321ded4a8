/*
 * Grants skin progress for a won level, animates the fill and then offers the ways onward.
 * Activated() starts the Activating() routine, which hides the buttons, awaits
 * GivingRewardAnimated() and brings the buttons back in steps. A watched ad runs the same
 * animation through MultiplyReward(), and showingAnim keeps the two from overlapping. The routines
 * hold a Ref to the window and test it after waiting, because the window can go away between
 * frames.
 */
#include "CorvaneTools/views/Locations/RewardProgressWindow.h"

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"
#include "CorvaneTools/views/Skins/detail/SkinsViews.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ECSGame::Locations {

// Null in three cases: no root, no progress controller, or a controller that does not implement
// the interface. Callers have to test for it.
IRewardProgressSource* RewardProgressWindow::controller() {
  GameRoot* r = GameRoot::instance;
  return r ? dynamic_cast<IRewardProgressSource*>(r->Get<ProgressSkinController>()) : nullptr;
}

void RewardProgressWindow::Show() { ui::Window::Show<RewardProgressWindow>(); }

std::string RewardProgressWindow::shownText() const { return EndLevelWindow::shownText() + "\nCOMPLETED!"; }

void RewardProgressWindow::Created() {
  if (platform::Button* b = nextLevelButton.get()) nextToken_ = b->onClick.Subscribe([this] { GoToNextLevel(); });
  // The ad callbacks hold this Ref instead of a bare pointer, so an ad that ends after the window
  // is gone does nothing.
  platform::Ref<RewardProgressWindow> self(this);
  if (services::WatchAdButtonView* b = restartLevelButton.get())
    b->SubscribeAdWatched([self] {
      if (RewardProgressWindow* w = self.get()) w->OnRestartLevelPressed();
    });
  if (services::WatchAdButtonView* b = multiplyRewardButton.get())
    b->SubscribeAdWatched([self] {
      if (RewardProgressWindow* w = self.get()) w->StartRoutine(w->MultiplyReward());
    });
  HoldWhileAdRuns(restartLevelButton.get(), {nextLevelButton});
  HoldWhileAdRuns(multiplyRewardButton.get(), {nextLevelButton});
}

void RewardProgressWindow::OnDestroy() {
  if (platform::Button* b = nextLevelButton.get()) b->onClick.Unsubscribe(nextToken_);
}

void RewardProgressWindow::SetActive(platform::Component* c, bool active) {
  if (c) c->sceneObject().SetActive(active);
}

void RewardProgressWindow::Activated() {
  // Showing the window again during an earlier run would otherwise leave two routines switching
  // the same buttons.
  StopRoutine(activation_);
  activation_ = StartRoutine(Activating());
}

platform::Routine RewardProgressWindow::Activating() {
  platform::Ref<RewardProgressWindow> self(this);
  EndLevelWindow::Activated();
  SetActive(restartLevelButton.get(), false);
  SetActive(multiplyRewardButton.get(), false);
  SetActive(nextLevelButton.get(), false);
  co_await GivingRewardAnimated(AdType::forWin);
  // The unlock window may have replaced this one.
  if (!self || !self->shown()) co_return;
  // The ad offer appears first, and the next-level button follows at least a second later.
  SetActive(multiplyRewardButton.get(), proposeAds());
  co_await platform::WaitForSeconds{1.0f};
  while (self && self->showingAnim) co_await platform::NextFrame{};
  if (!self) co_return;
  IRewardProgressSource* c = controller();
  // At 100 percent there is nothing left to earn towards this skin by replaying, so the restart
  // offer stays hidden.
  SetActive(restartLevelButton.get(), c && c->percentsProgress() < 100 && proposeAds());
  SetActive(nextLevelButton.get(), true);
}

platform::Routine RewardProgressWindow::MultiplyReward() {
  // Hidden before the reward is given, so the offer can't be taken twice in one activation.
  SetActive(multiplyRewardButton.get(), false);
  co_await GivingRewardAnimated(AdType::forAd);
}

// Waits its turn, grants the progress, then fills from the old value to the new one. The grant is
// made before the first animated frame, so closing the window midway does not lose it.
platform::Routine RewardProgressWindow::GivingRewardAnimated(AdType type) {
  platform::Ref<RewardProgressWindow> self(this);
  while (self && self->showingAnim) co_await platform::NextFrame{};
  if (!self) co_return;
  showingAnim = true;
  IRewardProgressSource* c = controller();
  if (!c) {
    // The flag must be cleared on this exit too, or later callers would wait on it for ever.
    showingAnim = false;
    co_return;
  }
  const float start = c->progress();
  if (type == AdType::forAd)
    c->GiveAdProgress();
  else
    c->GiveProgress(c->GetPercentsPerLevel());
  const float end = c->progress();
  constexpr float kFillSeconds = 0.5f;
  float elapsed = 0.0f;
  for (;;) {
    const float p = elapsed >= kFillSeconds ? 1.0f : elapsed / kFillSeconds;
    // Smoothstep easing, slow at both ends. At 0.125 s p is 0.25 and s is 0.0625 * 2.5 = 0.156, so
    // a fill from 0.2 to 0.6 stands at about 0.26.
    const float s = p * p * (3.0f - 2.0f * p);
    if (!self) co_return;
    self->UpdateFillValue(start + (end - start) * s);
    // Tested after the update, so the last frame drawn is exactly the end value.
    if (p >= 1.0f) break;
    elapsed += platform::Engine::Current().deltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
  // Looked up again because frames have passed since the grant. percentsProgress() counts to 100,
  // while progress() is the fraction used for the fill.
  if (IRewardProgressSource* now = controller(); now && now->percentsProgress() >= 100) ShowUnlockWindow();
  showingAnim = false;
}

void RewardProgressWindow::ShowUnlockWindow() { UnlockProgressSkinWindow::Show(); }

void RewardProgressWindow::UpdateFillValue(float value) {
  // The skin being earned; with every skin owned there is none, and the images keep their look.
  if (IRewardProgressSource* c = controller(); c && c->skinIndToUnlock() >= 0)
    ProgressSkinItemView::Show(skinIco.get(), skinIcoFilled.get(), c->skinIndToUnlock(), value);
  if (platform::UIImage* full = skinIcoFilled.get()) full->fillAmount = value;
  if (platform::UIText* t = progressText.get()) t->text = Utils::ToShownPercents(value);
}

void RewardProgressWindow::GoToNextLevel() {
  // The location changes between hiding and showing, so the main menu takes its caption from the
  // new location.
  SetShown(false);
  if (WinnableLocationsController* c = levelsController()) c->ChangeLocation();
  MainMenuWindow::Show();
}

}  // namespace CorvaneTools::ECSGame::Locations
