/*
 * Gates ad requests and carries the caller's actions from the request to the ad's completion. An
 * interstitial must pass the timer and the availability check; a rewarded video goes straight to
 * Show. Both park the success action in onAdSuccess and hand Show a callback that takes it out,
 * runs it and reports to analytics. The callbacks hold a Ref instead of a bare pointer, since the
 * manager may be gone when the ad ends.
 */
#include "game/ads/KeelhartAdsManager.h"

#include <utility>

#include "game/ads/AdsAnalytics.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"

namespace Keelhart {

using CorvaneTools::services::AdType;

namespace {
constexpr const char* kWatched = "watched";
}

int64_t KeelhartAdsManager::GetTotalSeconds(int64_t utcTicks) {
  // Integer division drops the fraction toward zero, before 1970 as after.
  return (utcTicks - platform::kUnixEpochTicks) / platform::kTicksPerSecond;
}

int64_t KeelhartAdsManager::NowTotalSeconds() { return GetTotalSeconds(platform::Engine::Current().UtcNowTicks()); }

// The interval's last second counts as passed: with a stamp of 1000 and an interval of 40, 1039 is
// refused and 1040 is ready. The initial stamp of -1 lies so far back that the first request never
// waits on a present-day clock.
bool KeelhartAdsManager::InterstitialTimerReady() const {
  int64_t since = 0;
  // Only a stamp far before 1970 can overflow the difference: that is long enough ago.
  if (__builtin_sub_overflow(NowTotalSeconds(), _lastInterstitialSecondsTimestamp, &since)) return true;
  return since >= interstitialMinimumInterval;
}

void KeelhartAdsManager::ResetInterstitialTimer() { _lastInterstitialSecondsTimestamp = NowTotalSeconds(); }

bool KeelhartAdsManager::ShowInterstitial(const std::string& nameInAnalytics, std::function<void()> onSuccess,
                                          std::function<void()> onHidden) {
  // Checked before anything is stored, so a refused request leaves a pending one's actions in
  // place.
  if (!InterstitialTimerReady() || !interstitial().available()) return false;
  _adShown = true;
  onAdSuccess = std::move(onSuccess);
  onAdFailed = std::move(onHidden);
  platform::Ref<KeelhartAdsManager> self(this);
  interstitial().Show([self, nameInAnalytics] {
    KeelhartAdsManager* m = self.get();
    if (!m) return;
    // Taken out first: the action may start the next request, which must keep its own.
    auto success = std::exchange(m->onAdSuccess, nullptr);
    m->onAdFailed = nullptr;
    if (success) success();
    AdsAnalytics::OnAdShowingFinished(AdType::Interstitial, nameInAnalytics, kWatched);
    // Looked up again because the success action may have destroyed the manager.
    if (KeelhartAdsManager* again = self.get()) again->_adShown = false;
  });
  return true;
}

void KeelhartAdsManager::ShowRewarded(const std::string& nameInAnalytics, std::function<void()> onSuccess) {
  ShowRewarded(nameInAnalytics, std::move(onSuccess), nullptr);
}

void KeelhartAdsManager::ShowRewarded(const std::string& nameInAnalytics, std::function<void()> onSuccess,
                                      std::function<void(bool)> onCompleted) {
  onAdSuccess = std::move(onSuccess);
  _adShown = true;
  // The press is reported before Show: it opens the way for the one finish event that analytics
  // accepts after it.
  AdsAnalytics::OnAdPressed(AdType::RewardedVideo, nameInAnalytics, rewarded().available());
  platform::Ref<KeelhartAdsManager> self(this);
  rewarded().Show(std::function<void(bool)>([self, nameInAnalytics, onCompleted = std::move(onCompleted)](bool success) {
    if (KeelhartAdsManager* m = self.get()) {
      m->_adShown = false;
      // Taken out on failure too, so an unwatched video drops its action and a later ad cannot run
      // it.
      auto action = std::exchange(m->onAdSuccess, nullptr);
      if (success) {
        if (action) action();
        AdsAnalytics::OnAdShowingFinished(AdType::RewardedVideo, nameInAnalytics, kWatched);
      }
    }
    // Outside the manager check, so the caller gets the result even when the manager no longer
    // exists.
    if (onCompleted) onCompleted(success);
  }));
}

bool KeelhartAdsManager::RewardedReady() { return !isShowingAd() && rewarded().available(); }

bool KeelhartAdsManager::InterstitialReady() {
  return !isShowingAd() && InterstitialTimerReady() && interstitial().available();
}

void KeelhartAdsManager::OnInterstitialHidden() {
  AdsManagerT::OnInterstitialHidden();
  // Stamped when the ad closes, not when it opens, so the time spent watching does not count
  // toward the interval.
  ResetInterstitialTimer();
}

void KeelhartAdsManager::OnRewardedHidden(bool success) {
  AdsManagerT::OnRewardedHidden(success);
  if (auto failed = std::exchange(onAdFailed, nullptr)) failed();
  _adShown = false;
  ResetInterstitialTimer();
}

}  // namespace Keelhart
