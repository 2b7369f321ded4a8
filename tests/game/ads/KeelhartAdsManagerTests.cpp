/*
 * Tests the game's ads manager and its watch button against mocked ads, with UTC time set by hand.
 * The fixture records each analytics report from before the start, then waits until ads are
 * loaded, so a test can request an ad straight away. A request opens a window some frames later;
 * ending that window runs the callbacks, adds the reports and restarts the interstitial interval.
 * The UTC clock does not follow the frames, so waiting for a window and waiting out the interval
 * are separate steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "game/ads/AdsAnalytics.h"
#include "game/ads/KeelhartAdsManager.h"
#include "game/ads/KeelhartWatchAdButtonView.h"
#include "tests/CorvaneTools/services/ads/AdsFixture.h"

namespace {

using namespace CorvaneTools::services;
using Keelhart::AdsAnalytics;
using Keelhart::KeelhartAdsManager;
using Keelhart::KeelhartWatchAdButtonView;
using Kind = AdsAnalytics::Report::Kind;

constexpr int64_t kSecond = platform::kTicksPerSecond;

class KeelhartAdsTest : public ads_test::AdsFixtureT<KeelhartAdsManager> {
 protected:
  // Subscribes before the start so that no report is missed.
  void SetUp() override {
    token = AdsAnalytics::reported.Subscribe([this](const AdsAnalytics::Report& r) { reports.push_back(r); });
    Start(BuildModeType::Develop);
    UntilAdsLoaded();
  }
  // The event is static and outlives the fixture, and the handler holds `this`, so it has to be
  // unsubscribed before the fixture goes away.
  void TearDown() override {
    AdsAnalytics::reported.Unsubscribe(token);
    AdsFixtureT::TearDown();
  }
  /// Ends the open mocked ad through its developer shortcut.
  void CompleteOpenAd() {
    // The window opens with a delay after the request, so 0.6 s pass before it is looked up.
    Seconds(0.6);
    // Looking for the base window type finds rewarded videos as well as interstitials, so both
    // kinds of test can use this helper.
    auto* w = Open<VideoAdNativeWindow>();
    ASSERT_NE(w, nullptr);
    w->debugCompleteInstantly->Press();
    Frames(1);
  }
  int successes = 0;
  std::vector<AdsAnalytics::Report> reports;
  platform::Event<const AdsAnalytics::Report&>::Token token = 0;
};

TEST(KeelhartAdsTime, TotalSecondsAreWholeUtcSecondsSince1970WithTheFractionDropped) {
  struct Case {
    int64_t ticks;
    int64_t seconds;
  };
  // A second is 10,000,000 ticks here. 19,999,999 ticks after the epoch are 1.99 s and give 1.
  // Before the epoch the fraction is dropped towards zero, not rounded down: -0.5 s gives 0 and
  // -1.5 s gives -1.
  for (const Case c : {Case{platform::kUnixEpochTicks, 0}, Case{platform::kUnixEpochTicks + 19'999'999, 1},
                       Case{platform::kUnixEpochTicks + 1'700'000'000 * kSecond + 9'999'999, 1'700'000'000},
                       Case{platform::kUnixEpochTicks - 5'000'000, 0}, Case{platform::kUnixEpochTicks - 15'000'000, -1}})
    EXPECT_EQ(KeelhartAdsManager::GetTotalSeconds(c.ticks), c.seconds) << c.ticks;
}

TEST_F(KeelhartAdsTest, InterstitialsKeepTheirMinimumIntervalInWholeUtcSeconds) {
  // The ad is hidden 0.9 s into a UTC second: only whole seconds count.
  utc.Set(utc.UtcNowTicks() + 9 * kSecond / 10);
  ASSERT_TRUE(manager->InterstitialTimerReady()) << "the first interstitial is allowed at once";
  ASSERT_TRUE(manager->ShowInterstitial("menu", [this] { ++successes; }, [] { FAIL() << "not a failure"; }));
  EXPECT_TRUE(manager->AdShown());
  CompleteOpenAd();
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(manager->AdShown());
  // The stored callback is cleared once used, so a later ad cannot run it again.
  EXPECT_EQ(manager->onAdSuccess, nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Kind::ShowingFinished);
  EXPECT_EQ(reports[0].type, AdType::Interstitial);
  EXPECT_EQ(reports[0].placement, "menu");
  EXPECT_EQ(reports[0].state, "watched");

  struct Step {
    int64_t tenthsAfterHide;  ///< UTC time since the hide, in tenths of a second
    bool ready;
  };
  const int64_t hiddenAt = utc.UtcNowTicks();
  // The interval is 40 whole seconds. The hide at S+0.9 counts as S. After 38.9 s the clock reads
  // S+39.8, which counts as 39 and is too early; after 39.1 s it reads S+40.0, which counts as 40
  // and is enough, although less than 40 s have really passed.
  for (const Step s : {Step{0, false}, Step{389, false}, Step{391, true}}) {
    utc.Set(hiddenAt + s.tenthsAfterHide * kSecond / 10);
    // These frames leave UTC where it was set; if they moved it by a second, the 38.9 s step would
    // already be ready.
    Seconds(1);
    EXPECT_EQ(manager->InterstitialTimerReady(), s.ready) << s.tenthsAfterHide;
    if (!s.ready) {
      // A refused request shows nothing and calls nothing.
      EXPECT_FALSE(manager->ShowInterstitial("menu", [this] { ++successes; }, [this] { ++successes; }));
      Frames(40);
      EXPECT_EQ(Open<VideoAdNativeWindow>(), nullptr);
      EXPECT_EQ(successes, 1);
    }
  }

  // A rewarded video restarts the interval too.
  manager->ShowRewarded("win", [this] { ++successes; });
  CompleteOpenAd();
  EXPECT_EQ(successes, 2);
  EXPECT_FALSE(manager->InterstitialTimerReady());
  // Both times have the same fraction, so exactly 40 s is a difference of 40 whole seconds and the
  // timer is ready.
  utc.AdvanceSeconds(40);
  EXPECT_TRUE(manager->InterstitialTimerReady());
}

TEST_F(KeelhartAdsTest, RewardedReportsThePressAndOnlyAWatchedVideoRewardsOnce) {
  std::vector<bool> results;
  manager->ShowRewarded("continue", [this] { ++successes; }, [&](bool ok) { results.push_back(ok); });
  Seconds(0.6);
  auto* w = Open<RewardedNativeWindow>();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(manager->isShowingAd());
  EXPECT_FALSE(manager->RewardedReady());
  // Together with the 0.6 s before it, this plays the video for about 30 s, after which closing it
  // counts as watched.
  Seconds(30.1);
  w->close->Press();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(results, std::vector<bool>{true});
  // The press is reported first and the finished showing second.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].kind, Kind::Pressed);
  EXPECT_EQ(reports[0].type, AdType::RewardedVideo);
  EXPECT_EQ(reports[0].placement, "continue");
  EXPECT_TRUE(reports[0].available);
  EXPECT_EQ(reports[1].kind, Kind::ShowingFinished);
  EXPECT_EQ(reports[1].state, "watched");

  // Closed early: no reward and no watch report; the press says whether an ad was there.
  reports.clear();
  Frames(1);
  EXPECT_FALSE(manager->RewardedReady()) << "the simulated delay after an ad";
  manager->ShowRewarded("continue", [this] { ++successes; }, [&](bool ok) { results.push_back(ok); });
  // The refusal arrives within the call, before any frame has run.
  EXPECT_EQ(results, (std::vector<bool>{true, false})) << "not loaded yet";
  Seconds(0.6);
  ASSERT_TRUE(manager->RewardedReady());
  manager->ShowRewarded("continue", [this] { ++successes; }, [&](bool ok) { results.push_back(ok); });
  Seconds(5);
  // Calls the close handler directly instead of pressing the button, about five seconds into the
  // video.
  Open<RewardedNativeWindow>()->OnClosePressed();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  // Both reports are presses: the first came while no ad was loaded, the second opened the video
  // that was closed early. Neither led to a finished showing.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].available);
  EXPECT_TRUE(reports[1].available);
  EXPECT_EQ(reports[1].kind, Kind::Pressed);
  EXPECT_EQ(manager->onAdSuccess, nullptr);
  EXPECT_FALSE(manager->AdShown());
}

TEST_F(KeelhartAdsTest, WatchButtonShowsItsLoadingIndicatorWhileNoAdIsReady) {
  // SetUp has already waited for the ads, so the game is started afresh to see the button while
  // they are still loading.
  engine.reset();
  Start(BuildModeType::Develop);
  KeelhartWatchAdButtonView* view = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);
    auto* canvas = platform::UIFactory::CreateCanvas(*engine, "Buttons");
    view = KeelhartWatchAdButtonView::Create(&canvas->sceneObject(), "WatchX3", "x3", AdType::RewardedVideo);
  }
  int rewards = 0;
  // The explicit function type selects a callback without a result argument.
  view->SubscribeAdWatched(std::function<void()>([&] { ++rewards; }));
  platform::SceneObject* loading = view->adLoadingParent.get();
  ASSERT_NE(loading, nullptr);

  Frames(1);
  EXPECT_TRUE(loading->activeSelf()) << "loading after start";
  EXPECT_FALSE(view->availableParent->activeSelf());
  EXPECT_FALSE(view->button->interactable);
  UntilAdsLoaded();
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_TRUE(view->availableParent->activeSelf());
  ASSERT_TRUE(view->button->interactable);

  view->button->Press();
  Frames(1);
  EXPECT_TRUE(loading->activeSelf()) << "while the ad loads and shows";
  Seconds(0.6);
  Open<RewardedNativeWindow>()->debugFailInstantly->Press();
  EXPECT_EQ(rewards, 0) << "a failed video reports nothing through this button";
  // The failed ad has to be replaced before the button can be pressed again, and 0.6 s covers that
  // delay.
  Seconds(0.6);
  EXPECT_FALSE(loading->activeSelf());
  view->button->Press();
  CompleteOpenAd();
  EXPECT_EQ(rewards, 1);
  ASSERT_FALSE(reports.empty());
  // The button was created without a placement name, so its presses are reported under this one.
  EXPECT_EQ(reports.front().placement, "NONE");

  AdsSettings::instance().mockedAdsSimulateNoAds = true;
  // Longer than the 0.6 s that was enough for a new ad above, so the button stays blocked because
  // of the setting and not because of the usual delay.
  Seconds(1);
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_FALSE(view->button->interactable);
}

}  // namespace
