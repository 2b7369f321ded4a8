/*
 * Builds two developer scenes that each open one mocked ad over the river. Both entry points go
 * through Build, which lays the water scene, then the level UI, then an object holding the ads
 * manager and a component that asks for the ad. That component waits in a routine until the ad is
 * ready, so nothing blocks the frame.
 */
#include "app/scenes/MockAdScene.h"

#include "app/scenes/WaterScene.h"
#include "CorvaneTools/services/ads/AdsManager.h"
#include "game/ads/KeelhartAdsManager.h"
#include "game/levels/flow/LevelFlowUi.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Keelhart::app {
namespace {

using CorvaneTools::services::AdSourceType;

/// Asks for the ad as soon as the mocked source has one (after the simulated network delay).
class OpenMockAd : public platform::Component {
 public:
  bool interstitial = false;
  void Start() override { StartRoutine(Open()); }

 private:
  platform::Routine Open() {
    auto* ads = KeelhartAdsManager::instance;
    // Without a manager the routine ends here and the scene stays up with no ad.
    if (!ads) co_return;
    ads->SetSourceType(AdSourceType::mocked);
    // The condition is checked again later through this, so it sees the flag that Build sets after
    // adding the component.
    co_await platform::WaitUntil{[ads, this] { return interstitial ? ads->InterstitialReady() : ads->RewardedReady(); }};
    if (interstitial)
      ads->ShowInterstitial("NONE", [] { platform::Log::Info("mock-ad: interstitial closed"); }, nullptr);
    else
      ads->ShowRewarded("NONE", nullptr, [](bool success) {
        platform::Log::Info(std::string("mock-ad: rewarded video ") + (success ? "watched" : "not watched"));
      });
  }
};

void Build(platform::Engine& engine, bool interstitial) {
  BuildWaterScene(engine);
  LevelFlowUi::Build(engine);
  platform::SceneObject* ads = engine.CreateObject("Ads");
  ads->AddComponent<KeelhartAdsManager>();
  ads->AddComponent<OpenMockAd>()->interstitial = interstitial;
}

}  // namespace

void BuildMockAdScene(platform::Engine& engine) { Build(engine, false); }
void BuildMockInterstitialScene(platform::Engine& engine) { Build(engine, true); }

}  // namespace Keelhart::app
