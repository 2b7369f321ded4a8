#pragma once
#include <functional>

#include "CorvaneTools/services/ads/detail/IAdsSource.h"
#include "platform/core/Routine.h"

namespace CorvaneTools::services {

/// The interstitial as callers see it: whichever provider is in use, or none (omitted ads), with
/// the manager's shown and hidden hooks around every real showing.
class InterstitialSource : public IInterstitialSource {
 public:
  using Provider = std::function<IInterstitialSource*()>;
  InterstitialSource(Provider getSDKSource, std::function<void()> onAdShown, std::function<void()> onAdHidden);

  /// True when ads are omitted; otherwise when a provider has an ad and no simulated delay runs.
  [[nodiscard]] bool available() override;
  /// `onCompleted` runs once: after the ad, or at once when nothing is shown.
  void Show(std::function<void()> onCompleted) override;
  /// Shows the interstitial and finishes once it has completed.
  platform::Routine Showing();

  Provider getSDKSource;
  std::function<void()> onAdShown;
  std::function<void()> onAdHidden;

 private:
  [[nodiscard]] static bool omit();
};

/// The rewarded video as callers see it (see InterstitialSource).
class RewardedVideoSource : public IRewardedVideoSource {
 public:
  using Provider = std::function<IRewardedVideoSource*()>;
  RewardedVideoSource(Provider getSDKSource, std::function<void()> onAdShown,
                      std::function<void(bool success)> onAdHidden);

  [[nodiscard]] bool available() override;
  /// Not available: a message tells the player and `onCompleted(false)` runs. Omitted ads:
  /// `onCompleted(true)` at once. Otherwise the ad is shown and `onCompleted` gets its result.
  void Show(std::function<void(bool success)> onCompleted) override;
  /// As Show, but `onSuccess` runs only when the video was watched.
  void Show(std::function<void()> onSuccess);
  /// Shows the video and finishes once it has a result, watched or not.
  platform::Routine Showing();

  Provider getSDKSource;
  std::function<void()> onAdShown;
  std::function<void(bool)> onAdHidden;

  static constexpr const char* kNoAdMessage = "No ad available, try again later";

 private:
  [[nodiscard]] static bool omit();
};

}  // namespace CorvaneTools::services
