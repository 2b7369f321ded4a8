/*
 * Plays the whole game headless and checks how ads act on it: a mocked ad stops the game clock,
 * while builds that show no ad let the game run on. A test calls Start with a build mode, which is
 * stored, written into freshly loaded settings by Prepare and followed by enough frames for the
 * ads to load before the first level begins. From there the tests call the ads manager directly
 * and count what its callbacks report. Run counts frames, so 50 of them make one second.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/ads/AdsSettings.h"
#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/ads/KeelhartAdsManager.h"
#include "game/boats/Ship.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using namespace CorvaneTools::services;
using CorvaneTools::ECSGame::GameTime;

/// The game scene with its ads, headless at 50 frames a second, in the given build mode with the
/// shipped ads settings. Each test starts the game itself, in the build mode it needs.
class AdsInGameTest : public test_support::HeadlessGameTest {
 protected:
  // Left empty so that no game starts before a test has chosen its build mode.
  void SetUp() override {}
  // Reads `mode`, so that field has to be set before the game is started. The ads source is reset
  // through a static call as well, because one test can start the game several times in the same
  // process.
  void Prepare() override {
    BuildModeSettings::UseDefaults()._mode = mode;
    AdsSettings::Reload();
    CVTSettings::Reload();
    AdsManager::ResetAdsSourceSDK();
  }
  /// Starts the game in `buildMode`, lets its ads load and starts the first level.
  void Start(BuildModeType buildMode) {
    mode = buildMode;
    HeadlessGameTest::Start();
    Run(27);
    ASSERT_NE(KeelhartRoot::instance, nullptr);
    ads = KeelhartAdsManager::instance;
    ASSERT_NE(ads, nullptr);
    KeelhartRoot::instance->levels->Play();
    Run(3);
  }

  BuildModeType mode = BuildModeType::Develop;
  KeelhartAdsManager* ads = nullptr;
};

TEST_F(AdsInGameTest, TheGameClockStandsStillWhileAMockedAdShowsAndRunsOnAfterIt) {
  Start(BuildModeType::Develop);
  ASSERT_EQ(ads->GetSourceType(), AdSourceType::mocked);
  ASSERT_TRUE(ads->RewardedReady());
  int rewards = 0;
  ads->ShowRewarded("continue", [&] { ++rewards; });
  // Thirty frames are 0.6 s, enough for the mocked window to have opened.
  Run(30);
  auto* w = engine->FindObjectOfType<RewardedNativeWindow>();
  ASSERT_NE(w, nullptr);

  const float gameTime = GameTime::time();
  const glm::vec3 ship = engine->FindObjectOfType<Ship>()->transform().position();
  // 200 frames at 50 a second are 4 s: the ad's own countdown must have passed 3.9 s, while game
  // time and the ship's position are compared for exact equality.
  Run(200);
  EXPECT_TRUE(GameTime::paused());
  EXPECT_EQ(GameTime::time(), gameTime);
  EXPECT_EQ(engine->FindObjectOfType<Ship>()->transform().position(), ship);
  EXPECT_GT(w->elapsed, 3.9f) << "the ad's own countdown runs in real time";

  w->debugCompleteInstantly->Press();
  // No frame runs between the press and this check, so the reward has to arrive within the press
  // itself.
  EXPECT_EQ(rewards, 1);
  Run(20);
  EXPECT_FALSE(GameTime::paused());
  EXPECT_GT(GameTime::time(), gameTime);
}

TEST_F(AdsInGameTest, BuildModesPickTheirSourceAndAReleaseWithoutAnAdNetworkGoesOnWithoutAds) {
  struct Case {
    BuildModeType mode;
    AdSourceType source;
    bool rewardedAtOnce;  ///< the request completes in the same call
    bool success;
  };
  for (const Case c : {Case{BuildModeType::Test, AdSourceType::omitShowingAndSuccess, true, true},
                       Case{BuildModeType::Release, AdSourceType::real, true, false}}) {
    SCOPED_TRACE(BuildMode::Name(c.mode));
    // Created before the game starts, so that messages logged during start-up are counted too.
    test_support::LogCapture log;
    Start(c.mode);
    EXPECT_EQ(ads->GetSourceType(), c.source);
    std::vector<bool> results;
    int rewards = 0, interstitials = 0;
    // Two rounds show that a second request is answered like the first. The results are checked
    // before another frame runs, so the callbacks must come from within the calls.
    for (int i = 0; i < 2; ++i) {
      ads->ShowRewarded("continue", [&] { ++rewards; }, [&](bool ok) { results.push_back(ok); });
      ads->ShowInterstitial("menu", [&] { ++interstitials; }, nullptr);
    }
    EXPECT_EQ(results, (std::vector<bool>{c.success, c.success}));
    EXPECT_EQ(rewards, c.success ? 2 : 0);
    // Omitted interstitials complete at once; without a source none is shown or completed.
    EXPECT_EQ(interstitials, c.success ? 2 : 0);
    EXPECT_FALSE(ads->isShowingAd());
    const float gameTime = GameTime::time();
    Run(50);
    EXPECT_EQ(engine->FindObjectOfType<VideoAdNativeWindow>(), nullptr);
    EXPECT_GT(GameTime::time(), gameTime) << "the game goes on";
    int missing = 0;
    // Four requests are made in each mode, yet the missing source may be logged just once in
    // Release and not at all in Test.
    for (const auto& m : log.messages) missing += m.text.find("real ad source") != std::string::npos;
    EXPECT_EQ(missing, c.mode == BuildModeType::Release ? 1 : 0);
    EXPECT_FALSE(log.Has("", platform::LogType::Error)) << (log.messages.empty() ? "" : log.messages.back().text);
    // Ends this game so that the next mode starts its own.
    Stop();
  }
}

}  // namespace
