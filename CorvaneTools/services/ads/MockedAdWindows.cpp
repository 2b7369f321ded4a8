/*
 * Runs the fake video windows that stand in for ads. A template is opened by its path, a real-time
 * countdown drives the texts and objects each frame, and closing the window ends the request
 * through the stored callback. The static Show functions hand over that callback only after the
 * window has opened. Both Close overrides latch `closed_`, so a window reports at most once, and
 * the rewarded one reports `success` as its handlers left it.
 */
#include "CorvaneTools/services/ads/MockedAdWindows.h"

#include <algorithm>
#include <utility>

#include "CorvaneTools/common/Utils.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace CorvaneTools::services {
namespace {

void SetActive(const platform::Ref<platform::SceneObject>& object, bool active) {
  if (platform::SceneObject* o = object.get())
    if (o->activeSelf() != active) o->SetActive(active);
}

template <class W>
W* Open(const char* path) {
  ui::NativeWindow* w = ui::NativeWindow::Show(path);
  auto* typed = dynamic_cast<W*>(w);
  if (w && !typed) {
    platform::Log::Error(std::string("Mocked ads: the template \"") + path + "\" holds another kind of window");
    // The qualified call bypasses virtual dispatch, so the foreign window goes away without
    // running its own Close override.
    w->ui::NativeWindow::Close();
  }
  return typed;
}

}  // namespace

void VideoAdNativeWindow::Show() {
  ui::NativeWindow::Show();
  // Show can run again on the same window. Without the flag each run would add a subscription, and
  // one click would call the handler several times.
  if (!wired_) {
    if (platform::Button* b = debugCompleteInstantly.get()) b->onClick.Subscribe([this] { OnCompleteInstantlyPressed(); });
    wired_ = true;
  }
  elapsed = 0;
  Refresh();
}

void VideoAdNativeWindow::Update() {
  // Real time: the game clock stands still while an ad shows.
  elapsed += platform::Time::unscaledDeltaTime();
  Refresh();
}

void VideoAdNativeWindow::Refresh() {
  const float remaining = videoDuration - elapsed;
  if (platform::UIText* label = videoRemaining.get()) {
    std::string text = Utils::ToShownTime(remaining);
    if (label->text != text) label->text = std::move(text);
  }
  if (platform::UIImage* bar = videoProgress.get()) bar->fillAmount = std::clamp(elapsed / videoDuration, 0.0f, 1.0f);
  // At exactly 30 seconds `remaining` is 0 and the video still counts as in progress. At 12
  // seconds the bar stands at 0.4, and an interstitial, whose delay is 5, already offers its close
  // button.
  SetActive(videoFinished, remaining < 0);
  SetActive(videoInProgress, !(remaining < 0));
  SetActive(closeParent, showCloseDelay() < elapsed);
}

InterstitialNativeWindow* InterstitialNativeWindow::Show(std::function<void()> onComplete) {
  auto* w = Open<InterstitialNativeWindow>(kResourcePath);
  if (!w) {
    // Without a window nobody could end the ad: the request completes at once.
    platform::Log::Error(std::string("Mocked ads: no interstitial window template \"") + kResourcePath + "\"");
    if (onComplete) onComplete();
    return nullptr;
  }
  w->onComplete = std::move(onComplete);
  return w;
}

void InterstitialNativeWindow::Close() {
  // A second call, even one made from within the base Close or the callback, ends here.
  if (std::exchange(closed_, true)) return;
  // Taken first: outside a frame the window is destroyed at once.
  auto done = std::exchange(onComplete, nullptr);
  ui::NativeWindow::Close();
  if (done) done();
}

RewardedNativeWindow* RewardedNativeWindow::Show(std::function<void(bool)> onComplete) {
  auto* w = Open<RewardedNativeWindow>(kResourcePath);
  if (!w) {
    platform::Log::Error(std::string("Mocked ads: no rewarded video window template \"") + kResourcePath + "\"");
    if (onComplete) onComplete(false);
    return nullptr;
  }
  w->onComplete = std::move(onComplete);
  return w;
}

void RewardedNativeWindow::Show() {
  VideoAdNativeWindow::Show();
  // Needs its own flag: the base Show has already set `wired_` by now.
  if (!failWired_) {
    if (platform::Button* b = debugFailInstantly.get()) b->onClick.Subscribe([this] { OnFailInstantlyPressed(); });
    failWired_ = true;
  }
}

void RewardedNativeWindow::OnClosePressed() {
  if (videoIsFinished()) success = true;
  Close();
}

void RewardedNativeWindow::OnCompleteInstantlyPressed() {
  success = true;
  Close();
}

void RewardedNativeWindow::Close() {
  if (std::exchange(closed_, true)) return;
  auto done = std::exchange(onComplete, nullptr);
  // Copied before the base Close, because the member may be gone with the window afterwards.
  const bool watched = success;
  ui::NativeWindow::Close();
  if (done) done(watched);
}

}  // namespace CorvaneTools::services
