#include "CorvaneTools/views/Locations/EndLevelWindows.h"

#include <optional>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/settings/Haptic.h"
#include "CorvaneTools/services/ads/AdsManager.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "platform/core/Log.h"

namespace CorvaneTools::ECSGame::Locations {
namespace {

using services::Haptic;
using services::HapticType;

/// Whether the money soak effect plays; none when the scene has no soak effect.
std::optional<bool> SoakEffectPlaying() {
  ui::MoneySoakEffect* fx = ui::MoneySoakEffect::instance;
  return fx ? std::optional<bool>(fx->isPlaying()) : std::nullopt;
}

/// An ad has been asked for and has not finished: loading or on screen.
bool AdInFlight() {
  services::AdsManager* m = services::AdsManager::instance;
  return m && m->isShowingAd();
}

std::string Format(const std::string& format, int32_t value) {
  std::string out = format;
  const std::string token = "{0}", text = std::to_string(value);
  for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + text.size()))
    out.replace(at, token.size(), text);
  return out;
}

}  // namespace

// ---- EndLevelWindow ----

bool EndLevelWindow::proposeAds() { return services::AdsManager::AdsEnabled(); }

WinnableLocationsController* EndLevelWindow::levelsController() {
  GameRoot* r = GameRoot::instance;
  return r ? r->Get<WinnableLocationsController>() : nullptr;
}

std::string EndLevelWindow::shownText() const {
  LocationsView* v = LocationsView::instance();
  return (v ? v->LocationName() : std::nullopt).value_or("");
}

void EndLevelWindow::Activated() {
  // A showing that ended under an ad (its success hid the window) left the others held.
  adRunning_ = false;
  SetHeldInteractable(true);
  LevelBasedView::SetLevelText("");
  if (platform::UIText* t = shownTextLabel.get()) t->text = shownText();
  Haptic::Vibrate(HapticType::Medium);
}

void EndLevelWindow::OnRestartLevelPressed() {
  SetShown(false);
  if (WinnableLocationsController* c = levelsController()) c->RestartLocation();
  MainMenuWindow::Show();
}

void EndLevelWindow::SetButtonsShown(bool shown) {
  if (platform::SceneObject* b = buttonsParent.get()) b->SetActive(shown);
}

void EndLevelWindow::HoldWhileAdRuns(services::WatchAdButtonView* ad, std::vector<platform::Ref<platform::Button>> others) {
  if (!ad) return;
  for (auto& b : others)
    if (b) heldByAd_.push_back(std::move(b));
  platform::Ref<EndLevelWindow> self(this);
  ad->SubscribeWatchAdPressed([self] {
    EndLevelWindow* w = self.get();
    if (!w) return;
    w->adRunning_ = true;
    w->SetHeldInteractable(false);
  });
}

void EndLevelWindow::SetHeldInteractable(bool interactable) {
  for (auto& ref : heldByAd_)
    if (platform::Button* b = ref.get()) b->interactable = interactable;
}

void EndLevelWindow::Update() {
  // The ad request starts the ad at once (its loading counts as showing), so a press that is not
  // followed by a running ad did not take, and one whose ad has ended has been answered.
  if (adRunning_ && !AdInFlight()) {
    adRunning_ = false;
    SetHeldInteractable(true);
  }
}

// ---- WinLevelWindow ----

void WinLevelWindow::Show() {
  ui::Window::ShowWithDelay<WinLevelWindow>([](WinLevelWindow* w) { return w->showingDelay; });
}

std::string WinLevelWindow::shownText() const { return EndLevelWindow::shownText() + "\nCOMPLETED!"; }

bool WinLevelWindow::moneySoakIsPlaying() const { return SoakEffectPlaying().value_or(false); }

void WinLevelWindow::Created() {
  if (platform::Button* b = nextLevelButton.get()) nextToken_ = b->onClick.Subscribe([this] { NextPressed(); });
  if (services::WatchAdButtonView* ad = xAdRewardForButton.get()) {
    platform::Ref<WinLevelWindow> self(this);
    ad->SubscribeAdWatched([self] {
      if (WinLevelWindow* w = self.get()) w->OnXRewardAdWatched();
    });
    HoldWhileAdRuns(ad, {nextLevelButton});
  }
}

void WinLevelWindow::OnDestroy() {
  if (platform::Button* b = nextLevelButton.get()) b->onClick.Unsubscribe(nextToken_);
  HoldShownLevel(false);
}

void WinLevelWindow::HoldShownLevel(bool hold) {
  if (hold) {
    heldView_ = LocationsView::instance();
    if (LocationsView* v = heldView_.get()) v->HoldShownLocation(true);
    return;
  }
  if (LocationsView* v = heldView_.get()) v->HoldShownLocation(false);
  heldView_ = nullptr;
}

void WinLevelWindow::Activated() {
  // A showing starts afresh: a reveal still running from an earlier one would fight this one.
  StopRoutine(activation_);
  paying_ = false;
  activation_ = StartRoutine(Activating());
}

platform::Routine WinLevelWindow::Activating() {
  platform::Ref<WinLevelWindow> self(this);
  // 1. The stars, all hidden.
  if (stars.size() != MaxStarsCount && starsParent) {
    stars.clear();
    for (StarView* s : starsParent->GetComponentsInChildren<StarView>(true)) stars.emplace_back(s);
  }
  for (auto& s : stars)
    if (StarView* v = s.get()) v->SetState(false);
  // 2. What every end window does.
  EndLevelWindow::Activated();
  // 3. The offer.
  WinnableLocationsController* c = levelsController();
  const float x3Chance = c ? c->levelWinX3Chance() : 0.0f;
  xRewardForAd = Utils::Random(0.0f, 1.0f) < x3Chance ? 3 : 2;
  if (services::WatchAdButtonView* ad = xAdRewardForButton.get()) ad->sceneObject().SetActive(true);
  if (platform::UIText* t = xAdRewardTitle.get()) t->text = Format(xAdRewardText, xRewardForAd);
  // 4.-5. The reward, with the buttons hidden until the stars are in.
  SetButtonsShown(false);
  co_await ShowingReward();
  if (!self) co_return;
  // 6.-7. The stars one by one.
  co_await platform::WaitForSeconds{starsAppearanceDelay};
  Haptic::Vibrate(HapticType::Light);
  for (int i = 0; i < MaxStarsCount; ++i) {
    if (!self) co_return;
    WinnableLocationsController* lc = levelsController();
    const bool earned = lc && lc->winStarsCount() >= i + 1;
    if (earned && static_cast<size_t>(i) < stars.size())
      if (StarView* s = stars[static_cast<size_t>(i)].get()) s->SetState(true);
    co_await platform::WaitForSeconds{0.5f};
    Haptic::Vibrate(HapticType::Medium);
  }
  // 8. The buttons, unless a choice was made meanwhile.
  if (self && !self->paying_) self->SetButtonsShown(true);
}

platform::Routine WinLevelWindow::ShowingReward() {
  WinnableLocationsController* c = levelsController();
  if (GainedRewardView* r = rewardView.get()) r->SetReward(c ? c->levelWinMoney() : 0);
  co_return;
}

void WinLevelWindow::NextPressed() { ShowNextWindow(1); }

void WinLevelWindow::OnXRewardAdWatched() {
  if (paying_) return;
  paying_ = true;
  StartRoutine(XRewardAdWatched());
}

platform::Routine WinLevelWindow::XRewardAdWatched() {
  platform::Ref<WinLevelWindow> self(this);
  SetButtonsShown(false);
  if (services::WatchAdButtonView* ad = xAdRewardForButton.get()) ad->sceneObject().SetActive(false);
  if (GainedRewardView* r = rewardView.get()) r->PlayTween();
  co_await platform::WaitForSeconds{0.25f};
  if (!self) co_return;
  WinnableLocationsController* c = levelsController();
  if (GainedRewardView* r = rewardView.get())
    r->SetReward(static_cast<double>(c ? c->levelWinMoney() : 0) * xRewardForAd);
  co_await platform::WaitForSeconds{1.0f};
  if (!self) co_return;
  co_await NextWindow(xRewardForAd);
}

void WinLevelWindow::ShowNextWindow(int32_t moneyMultiplier) {
  // The plain reward after an accepted offer (or twice) would pay the level again.
  if (paying_) return;
  paying_ = true;
  StartRoutine(NextWindow(moneyMultiplier));
}

platform::Routine WinLevelWindow::NextWindow(int32_t moneyMultiplier) {
  platform::Ref<WinLevelWindow> self(this);
  SetButtonsShown(false);
  // The payout and the move past the level are made in one step, so that a save in between (the
  // game quit or killed while the coins fly) never holds the one without the other; the level
  // just won stays on screen behind the coins all the same.
  if (WinnableLocationsController* c = levelsController()) {
    c->GiveWinMoney(moneyMultiplier);
    HoldShownLevel(true);
    if (!c->ChangeLocation()) HoldShownLevel(false);
  }
  if (SoakEffectPlaying()) {
    // Plain frame loops: g++ 12 destroys a capturing lambda inside a co_await expression twice.
    while (self && !self->moneySoakIsPlaying()) co_await platform::NextFrame{};
    while (self && self->moneySoakIsPlaying()) co_await platform::NextFrame{};
  } else {
    // Without the effect nothing would ever say the coins have landed.
    platform::Log::Error("WinLevelWindow: no money soak effect in the scene; moving on without waiting for the coins");
  }
  for (int i = 0; i < 3; ++i) co_await platform::NextFrame{};
  if (!self) co_return;
  SetShown(false);
  HoldShownLevel(false);
  MainMenuWindow::Show();
}

// ---- LoseLevelWindow ----

void LoseLevelWindow::Show() {
  ui::Window::ShowWithDelay<LoseLevelWindow>([](LoseLevelWindow* w) { return w->showingDelay; });
}

std::string LoseLevelWindow::shownText() const { return EndLevelWindow::shownText() + "\nFAILED!"; }

void LoseLevelWindow::Created() {
  if (platform::Button* b = restartLevelButton.get()) restartToken_ = b->onClick.Subscribe([this] { OnRestartLevelPressed(); });
  if (services::WatchAdButtonView* ad = continueForAdButton.get()) {
    platform::Ref<LoseLevelWindow> self(this);
    ad->SubscribeAdWatched([self] {
      if (LoseLevelWindow* w = self.get()) w->OnContinueAdWatched();
    });
    HoldWhileAdRuns(ad, {restartLevelButton});
  }
}

void LoseLevelWindow::OnDestroy() {
  if (platform::Button* b = restartLevelButton.get()) b->onClick.Unsubscribe(restartToken_);
}

void LoseLevelWindow::Activated() {
  EndLevelWindow::Activated();
  if (services::WatchAdButtonView* ad = continueForAdButton.get()) ad->sceneObject().SetActive(proposeAds());
}

void LoseLevelWindow::OnContinueAdWatched() {
  // An ad that ends after the player restarted must not revive the level.
  if (!shown()) return;
  SetShown(false);
  if (WinnableLocationsController* c = levelsController()) c->ContinueAfterLose();
}

}  // namespace CorvaneTools::ECSGame::Locations
