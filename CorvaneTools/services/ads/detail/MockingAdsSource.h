#pragma once
#include <functional>
#include <memory>

#include "CorvaneTools/services/ads/detail/IAdsSource.h"
#include "platform/core/Routine.h"

namespace CorvaneTools::services {

/// Waits the simulated network delay of the framework settings in real time outside release
/// builds; finishes at once in release builds.
platform::Routine SimulateInternetDelayIfDebug();

class MockedInterstitial : public IInterstitialSource {
 public:
  [[nodiscard]] bool available() override;
  /// After the simulated delay, opens the mocked interstitial window.
  void Show(std::function<void()> onCompleted) override;
};

class MockedRewardedVideo : public IRewardedVideoSource {
 public:
  [[nodiscard]] bool available() override;
  /// After the simulated delay, opens the mocked rewarded-video window.
  void Show(std::function<void(bool success)> onCompleted) override;
};

/// Fake ads shown as windows inside the game.
class MockingAdsSource : public IAdsSource {
 public:
  [[nodiscard]] IRewardedVideoSource& rewarded() override;
  [[nodiscard]] IInterstitialSource& interstitial() override;
  void SetUserConscent(bool /*accepted*/) override {}
  [[nodiscard]] bool conscentRequired() override { return true; }

 private:
  std::unique_ptr<MockedRewardedVideo> _rewarded;
  std::unique_ptr<MockedInterstitial> _interstitial;
};

}  // namespace CorvaneTools::services
