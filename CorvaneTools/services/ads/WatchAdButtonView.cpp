/*
 * Turns button presses into ad requests and ad results into events. FixedUpdate keeps the button
 * and its two state objects in line with availability, and a press is announced before
 * availability is checked again. The result comes back through `onWatchFinished`, where the
 * Subscribe helpers attach their listeners.
 */
#include "CorvaneTools/services/ads/WatchAdButtonView.h"

#include "CorvaneTools/services/ads/AdsManager.h"

namespace CorvaneTools::services {

platform::Event<bool>::Token WatchAdButtonView::SubscribeAdWatched(std::function<void()> onWatched) {
  return onWatchFinished.Subscribe([onWatched = std::move(onWatched)](bool success) {
    if (success && onWatched) onWatched();
  });
}

platform::Event<bool>::Token WatchAdButtonView::SubscribeAdWatched(std::function<void(bool)> listener) {
  return onWatchFinished.Subscribe([listener = std::move(listener)](bool success) {
    if (listener) listener(success);
  });
}

platform::Event<>::Token WatchAdButtonView::SubscribeWatchAdPressed(std::function<void()> onPressed) {
  return onWatchAdPressed.Subscribe([onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
}

bool WatchAdButtonView::available() {
  AdsManager* m = AdsManager::instance;
  // A missing manager counts as unavailable, which is why the Show methods can use the instance
  // unchecked after this test.
  if (!m || m->isShowingAd()) return false;
  return type == AdType::Interstitial ? m->interstitial().available() : m->rewarded().available();
}

void WatchAdButtonView::Awake() {
  if (platform::Button* b = button.get()) {
    clickToken_ = b->onClick.Subscribe([this] { OnWatchPressed(); });
    // `button` is public and may be reassigned; the token belongs to the button it came from.
    subscribedButton_ = b;
  }
}

void WatchAdButtonView::OnDestroy() {
  if (platform::Button* b = subscribedButton_.get()) b->onClick.Unsubscribe(clickToken_);
}

void WatchAdButtonView::FixedUpdate() { UpdateAvailable(); }

void WatchAdButtonView::UpdateAvailable() {
  const bool on = available();
  if (platform::Button* b = button.get()) b->interactable = on;
  if (platform::SceneObject* o = availableParent.get())
    if (o->activeSelf() != on) o->SetActive(on);
  if (platform::SceneObject* o = notAvailableParent.get())
    if (o->activeSelf() == on) o->SetActive(!on);
}

void WatchAdButtonView::OnWatchPressed() {
  onWatchAdPressed.Invoke();
  // Asked again, since the button's state dates from the last FixedUpdate and a listener may just
  // have changed things.
  if (!available()) return;
  if (type == AdType::Interstitial)
    InterstitialShow();
  else
    RewardedShow();
}

void WatchAdButtonView::InterstitialShow() {
  // The view may be destroyed while the ad runs, so it is looked up again at the end. An
  // interstitial has no outcome of its own and reports true.
  AdsManager::instance->interstitial().Show([self = platform::Ref<WatchAdButtonView>(this)] {
    if (WatchAdButtonView* v = self.get()) v->onWatchFinished.Invoke(true);
  });
}

void WatchAdButtonView::RewardedShow() {
  AdsManager::instance->rewarded().Show(std::function<void(bool)>([self = platform::Ref<WatchAdButtonView>(this)](bool success) {
    if (WatchAdButtonView* v = self.get()) v->onWatchFinished.Invoke(success);
  }));
}

}  // namespace CorvaneTools::services
