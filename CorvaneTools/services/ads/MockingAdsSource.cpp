/*
 * Plays mocked ads as windows inside the game. A Show call starts a routine that waits the
 * simulated delay and then opens the window, which takes over the completion callback. Show does
 * not look at availability, so that check is left to the caller.
 */
#include "CorvaneTools/services/ads/detail/MockingAdsSource.h"

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/ads/AdsManager.h"
#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::services {
namespace {

/// The manager owns the wait, so that a scene change ends it with the manager.
void Run(platform::Routine routine) {
  // Without a manager the engine runs the routine, so the request still goes ahead.
  if (AdsManager* m = AdsManager::instance)
    m->StartRoutine(std::move(routine));
  else
    platform::Engine::Current().RunRoutine(std::move(routine));
}

// The callback is taken by value because the routine holds it across the wait, after the caller
// has returned.
platform::Routine ShowInterstitialAfterDelay(std::function<void()> onCompleted) {
  co_await SimulateInternetDelayIfDebug();
  InterstitialNativeWindow::Show(std::move(onCompleted));
}

platform::Routine ShowRewardedAfterDelay(std::function<void(bool)> onCompleted) {
  co_await SimulateInternetDelayIfDebug();
  RewardedNativeWindow::Show(std::move(onCompleted));
}

bool MockedAdsAvailable() { return !AdsSettings::instance().mockedAdsSimulateNoAds; }

}  // namespace

platform::Routine SimulateInternetDelayIfDebug() {
  if (BuildMode::release()) co_return;
  co_await platform::WaitForSecondsRealtime{CVTSettings::instance().simulatedInternetDelay};
}

bool MockedInterstitial::available() { return MockedAdsAvailable(); }
void MockedInterstitial::Show(std::function<void()> onCompleted) { Run(ShowInterstitialAfterDelay(std::move(onCompleted))); }

bool MockedRewardedVideo::available() { return MockedAdsAvailable(); }
void MockedRewardedVideo::Show(std::function<void(bool)> onCompleted) { Run(ShowRewardedAfterDelay(std::move(onCompleted))); }

IRewardedVideoSource& MockingAdsSource::rewarded() {
  // Built on first use and kept, so the returned reference stays valid as long as this source
  // lives.
  if (!_rewarded) _rewarded = std::make_unique<MockedRewardedVideo>();
  return *_rewarded;
}

IInterstitialSource& MockingAdsSource::interstitial() {
  if (!_interstitial) _interstitial = std::make_unique<MockedInterstitial>();
  return *_interstitial;
}

}  // namespace CorvaneTools::services
