#pragma once
#include <functional>

namespace CorvaneTools::services {

/// A provider of interstitials. `Show` calls its completion once, on the main thread.
class IInterstitialSource {
 public:
  virtual ~IInterstitialSource() = default;
  [[nodiscard]] virtual bool available() = 0;
  virtual void Show(std::function<void()> onCompleted) = 0;
};

/// A provider of rewarded videos. `Show` calls its completion once, on the main thread, with
/// whether the video was watched to its end.
class IRewardedVideoSource {
 public:
  virtual ~IRewardedVideoSource() = default;
  [[nodiscard]] virtual bool available() = 0;
  virtual void Show(std::function<void(bool success)> onCompleted) = 0;
};

/// An ad source: the ad-network adapter (a scene component) or the in-game mock.
class IAdsSource {
 public:
  virtual ~IAdsSource() = default;
  [[nodiscard]] virtual IRewardedVideoSource& rewarded() = 0;
  [[nodiscard]] virtual IInterstitialSource& interstitial() = 0;
  virtual void SetUserConscent(bool accepted) = 0;
  [[nodiscard]] virtual bool conscentRequired() = 0;
};

}  // namespace CorvaneTools::services
