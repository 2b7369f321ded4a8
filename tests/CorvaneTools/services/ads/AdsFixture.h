#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/ads/AdsManager.h"
#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "CorvaneTools/ui/DefaultWindowTemplates.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"

namespace ads_test {

/// A headless engine at 50 frames a second on manual clocks, the default settings in the given
/// build mode, a window stack for the message window and an ads manager of type M.
template <class M = CorvaneTools::services::AdsManager>
class AdsFixtureT : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.02;

  void Start(CorvaneTools::services::BuildModeType mode) {
    CorvaneTools::services::BuildModeSettings::UseDefaults()._mode = mode;
    CorvaneTools::services::AdsSettings::UseDefaults();
    CorvaneTools::services::CVTSettings::UseDefaults();
    CorvaneTools::services::AdsManager::ResetAdsSourceSDK();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{kDt, nullptr, &utc});
    platform::Engine::BuildScope scope(*engine);
    CorvaneTools::ui::DefaultWindowTemplates::Register();
    auto* canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
    platform::UIFactory::CreateRect(&canvas->sceneObject(), "Windows")
        .sceneObject()
        .template AddComponent<CorvaneTools::ui::Windows>();
    manager = engine->CreateObject("Ads")->template AddComponent<M>();
  }
  void TearDown() override {
    engine.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  /// Frames covering `seconds` of real time (the frame delta is fixed, paused or not).
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }
  /// Past the simulated network delay after start.
  void UntilAdsLoaded() { Seconds(0.6); }

  template <class W>
  [[nodiscard]] W* Open() const {
    return engine->FindObjectOfType<W>();
  }

  platform::ManualUtcClock utc{platform::kUnixEpochTicks + 1'700'000'000LL * platform::kTicksPerSecond};
  std::unique_ptr<platform::Engine> engine;
  M* manager = nullptr;
};

}  // namespace ads_test
