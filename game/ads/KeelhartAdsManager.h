#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CorvaneTools/services/ads/AdsManager.h"

namespace Keelhart {

/// The game's ads: a minimum interval between interstitials on the UTC clock (a rewarded video
/// restarts it too) and the analytics of presses and completions.
class KeelhartAdsManager : public CorvaneTools::services::AdsManagerT<KeelhartAdsManager> {
 public:
  /// Whole UTC seconds since 1970 of the last hidden interstitial or rewarded video; -1: none.
  int64_t _lastInterstitialSecondsTimestamp = -1;
  int32_t interstitialMinimumInterval = 40;
  /// The pending request's actions; a new request replaces them.
  std::function<void()> onAdSuccess;
  std::function<void()> onAdFailed;

  [[nodiscard]] bool AdShown() const { return _adShown; }
  void SetAdShown(bool shown) { _adShown = shown; }

  /// Whole seconds from 1970-01-01 00:00:00 UTC to the UTC time in ticks of 100 ns since year 1,
  /// the fraction dropped.
  [[nodiscard]] static int64_t GetTotalSeconds(int64_t utcTicks);
  [[nodiscard]] static int64_t NowTotalSeconds();
  [[nodiscard]] bool InterstitialTimerReady() const;
  void ResetInterstitialTimer();

  /// Shows an interstitial when the interval has passed and one is available, and returns whether
  /// it did; a refused request calls nothing at all. The completion runs `onSuccess`; `onHidden`
  /// is kept as the pending failure action until then.
  bool ShowInterstitial(const std::string& nameInAnalytics, std::function<void()> onSuccess,
                        std::function<void()> onHidden);
  /// Shows a rewarded video; `onSuccess` runs only when it was watched to its end.
  void ShowRewarded(const std::string& nameInAnalytics, std::function<void()> onSuccess);
  /// As ShowRewarded, and `onCompleted` gets every result exactly once (false: not available,
  /// closed early or failed).
  void ShowRewarded(const std::string& nameInAnalytics, std::function<void()> onSuccess,
                    std::function<void(bool success)> onCompleted);

  /// A rewarded video can be asked for now (not while another ad shows).
  [[nodiscard]] bool RewardedReady();
  /// An interstitial would be shown now.
  [[nodiscard]] bool InterstitialReady();

 protected:
  void OnInterstitialHidden() override;
  void OnRewardedHidden(bool success) override;

 private:
  bool _adShown = false;
};

}  // namespace Keelhart
