/*
 * Wraps an ad provider for interstitials and rewarded videos, so that a request completes at most
 * once whether an ad ran, was omitted or was not available. The provider is fetched anew through
 * getSDKSource for each check and each show, so a change of source takes effect without rebuilding
 * the wrapper. The shown hook runs before the provider starts, and the hidden hook before the
 * caller's completion.
 */
#include "CorvaneTools/services/ads/detail/AdSources.h"

#include <memory>
#include <utility>

#include "CorvaneTools/services/ads/AdsManager.h"
#include "CorvaneTools/ui/MessageWindow.h"

namespace CorvaneTools::services {
namespace {

bool Omitted() {
  AdsManager* m = AdsManager::instance;
  return m && m->GetSourceType(AdType::Interstitial) == AdSourceType::omitShowingAndSuccess;
}
bool InSimulatedDelay() { return AdsManager::instance && AdsManager::instance->isInSimulatedDelay(); }

}  // namespace

InterstitialSource::InterstitialSource(Provider getSDKSource_, std::function<void()> onAdShown_,
                                       std::function<void()> onAdHidden_)
    : getSDKSource(std::move(getSDKSource_)), onAdShown(std::move(onAdShown_)), onAdHidden(std::move(onAdHidden_)) {}

bool InterstitialSource::omit() { return Omitted(); }

bool InterstitialSource::available() {
  // Omission counts as available because the request will complete without needing a provider or
  // waiting for the simulated delay.
  if (omit()) return true;
  IInterstitialSource* provider = getSDKSource ? getSDKSource() : nullptr;
  return provider && provider->available() && !InSimulatedDelay();
}

void InterstitialSource::Show(std::function<void()> onCompleted) {
  if (!omit() && available()) {
    if (onAdShown) onAdShown();
    auto hidden = onAdHidden;
    // A provider that reports twice must not complete (and reward) twice.
    getSDKSource()->Show([hidden, onCompleted = std::move(onCompleted), once = std::make_shared<bool>(false)] {
      if (std::exchange(*once, true)) return;
      if (hidden) hidden();
      if (onCompleted) onCompleted();
    });
    return;
  }
  // An omitted or unavailable interstitial completes at once, so the caller's flow goes on;
  // neither hook runs.
  if (onCompleted) onCompleted();
}

platform::Routine InterstitialSource::Showing() {
  // Shared: the completion may outlive this routine when its owner is destroyed first.
  auto done = std::make_shared<bool>(false);
  // If Show completes synchronously, the flag is already set and the loop below never waits.
  Show([done] { *done = true; });
  while (!*done) co_await platform::WaitForEndOfFrame{};
}

RewardedVideoSource::RewardedVideoSource(Provider getSDKSource_, std::function<void()> onAdShown_,
                                         std::function<void(bool)> onAdHidden_)
    : getSDKSource(std::move(getSDKSource_)), onAdShown(std::move(onAdShown_)), onAdHidden(std::move(onAdHidden_)) {}

bool RewardedVideoSource::omit() {
  AdsManager* m = AdsManager::instance;
  return m && m->GetSourceType(AdType::RewardedVideo) == AdSourceType::omitShowingAndSuccess;
}

bool RewardedVideoSource::available() {
  if (omit()) return true;
  IRewardedVideoSource* provider = getSDKSource ? getSDKSource() : nullptr;
  return provider && provider->available() && !InSimulatedDelay();
}

void RewardedVideoSource::Show(std::function<void(bool)> onCompleted) {
  // available() is also true when ads are omitted, so the message appears only if an ad was wanted
  // and none could be had. Omission is then handled below as a success.
  if (!available()) {
    ui::MessageWindow::Show(kNoAdMessage);
    if (onCompleted) onCompleted(false);
    return;
  }
  if (omit()) {
    if (onCompleted) onCompleted(true);
    return;
  }
  if (onAdShown) onAdShown();
  // Copied so that the callback does not reach through this, which may be gone when the provider
  // reports.
  auto hidden = onAdHidden;
  getSDKSource()->Show([hidden, onCompleted = std::move(onCompleted), once = std::make_shared<bool>(false)](bool success) {
    // exchange returns the old value: false on the first report, true on later ones. The flag is
    // shared because copies of a std::function must see the same one.
    if (std::exchange(*once, true)) return;
    if (hidden) hidden(success);
    if (onCompleted) onCompleted(success);
  });
}

// Calls back on success only; after a failure or with no ad available the caller hears nothing.
void RewardedVideoSource::Show(std::function<void()> onSuccess) {
  Show(std::function<void(bool)>([onSuccess = std::move(onSuccess)](bool success) {
    if (success && onSuccess) onSuccess();
  }));
}

platform::Routine RewardedVideoSource::Showing() {
  auto done = std::make_shared<bool>(false);
  // The result is dropped, so the routine also finishes when the video fails or is unavailable.
  Show(std::function<void(bool)>([done](bool) { *done = true; }));
  while (!*done) co_await platform::WaitForEndOfFrame{};
}

}  // namespace CorvaneTools::services
