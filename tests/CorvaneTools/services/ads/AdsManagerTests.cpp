#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/services/ads/WatchAdButtonView.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "tests/CorvaneTools/services/ads/AdsFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace CorvaneTools::services;
using CorvaneTools::ECSGame::GameTime;
using ads_test::AdsFixtureT;
using Mode = BuildModeType;

class AdsTest : public AdsFixtureT<> {};

TEST_F(AdsTest, SourceTypeFollowsTheBuildModeAndSetSourceTypeWritesOnlyThatMode) {
  struct Case {
    Mode mode;
    AdSourceType expected;
  };
  for (const Case c : {Case{Mode::Develop, AdSourceType::mocked}, Case{Mode::Test, AdSourceType::omitShowingAndSuccess},
                       Case{Mode::Release, AdSourceType::real}}) {
    SCOPED_TRACE(BuildMode::Name(c.mode));
    Start(c.mode);
    EXPECT_EQ(manager->GetSourceType(), c.expected);
    EXPECT_EQ(manager->sourceTypeRewarded(), c.expected);
    EXPECT_EQ(manager->sourceTypeInterstitial(), c.expected);

    const AdsSettings before = AdsSettings::instance();
    manager->SetSourceType(AdSourceType::mocked);
    manager->SetSourceType(AdSourceType::omitShowingAndSuccess);
    EXPECT_EQ(manager->GetSourceType(), AdSourceType::omitShowingAndSuccess);
    const AdsSettings& after = AdsSettings::instance();
    // Only the current mode's field changed; the editor's field is not the build's.
    EXPECT_EQ(after.typeInEditor, before.typeInEditor);
    for (Mode other : {Mode::Develop, Mode::Test, Mode::Release})
      if (other != c.mode) {
        EXPECT_EQ(after.TypeForBuild(other), before.TypeForBuild(other));
      }
    engine.reset();
  }
}

TEST(AdsSettingsTest, ShippedAssetHasTheDefaultsAndBadValuesKeepThemWithTheFileNamed) {
  AdsSettings shipped;
  ASSERT_EQ(platform::LoadSettingsFile(std::filesystem::path(test_support::AssetsDir()) / "settings/AdsSettings.json", shipped),
            platform::SettingsLoad::Loaded);
  EXPECT_EQ(shipped.typeInDevelopBuild, AdSourceType::mocked);
  EXPECT_EQ(shipped.typeInTestBuild, AdSourceType::omitShowingAndSuccess);
  EXPECT_EQ(shipped.typeInReleaseBuild, AdSourceType::real);

  test_support::TempDir dir;
  const auto path = dir.path() / "AdsSettings.json";
  for (const char* text : {R"({"typeInReleaseBuild": 7})", R"({"typeInTestBuild": "nothing"})", "{not json"}) {
    SCOPED_TRACE(text);
    std::ofstream(path) << text;
    test_support::LogCapture log;
    AdsSettings s;
    s.typeInReleaseBuild = AdSourceType::mocked;
    EXPECT_EQ(platform::LoadSettingsFile(path, s), platform::SettingsLoad::Refused);
    EXPECT_EQ(s.typeInReleaseBuild, AdSourceType::mocked);
    EXPECT_EQ(s.typeInTestBuild, AdSourceType::omitShowingAndSuccess);
    EXPECT_TRUE(log.Has(path.string()));
  }
}

TEST_F(AdsTest, TestBuildSucceedsAtOnceWithoutShowingOrPausing) {
  Start(Mode::Test);
  std::vector<bool> results;
  int interstitials = 0;
  manager->rewarded().Show(std::function<void(bool)>([&](bool ok) { results.push_back(ok); }));
  manager->interstitial().Show([&] { ++interstitials; });
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(interstitials, 1);
  EXPECT_TRUE(manager->rewarded().available());
  EXPECT_FALSE(manager->isShowingAd());
  EXPECT_FALSE(GameTime::paused());
  Frames(2);
  EXPECT_EQ(Open<VideoAdNativeWindow>(), nullptr);
  // Nothing was hidden, so no ad counts as shown.
  EXPECT_EQ(manager->realTimeSinceAdShown(), std::numeric_limits<float>::max());
}

/// How a mocked rewarded video ends, and what its caller gets.
struct RewardedCase {
  const char* name;
  double watchSeconds;
  enum class End { Close, CompleteInstantly, FailInstantly } end;
  bool success;
  const char* remaining;  ///< the countdown before the end; null once the video has ended
};

TEST_F(AdsTest, MockedRewardedVideoRewardsOnlyAWatchedVideoOnceAndPausesTheGameMeanwhile) {
  for (const RewardedCase c :
       {RewardedCase{"watched to the end", 30.1, RewardedCase::End::Close, true, nullptr},
        RewardedCase{"closed early", 12.5, RewardedCase::End::Close, false, "17 s"},
        RewardedCase{"failed by the shortcut", 3, RewardedCase::End::FailInstantly, false, "26 s"},
        RewardedCase{"completed by the shortcut", 1, RewardedCase::End::CompleteInstantly, true, "28 s"}}) {
    SCOPED_TRACE(c.name);
    Start(Mode::Develop);
    EXPECT_FALSE(manager->rewarded().available()) << "the simulated delay after start";
    UntilAdsLoaded();
    ASSERT_TRUE(manager->rewarded().available());

    std::vector<bool> results;
    manager->rewarded().Show(std::function<void(bool)>([&](bool ok) { results.push_back(ok); }));
    EXPECT_TRUE(manager->isShowingAd());
    EXPECT_TRUE(GameTime::paused());
    Seconds(0.4);
    EXPECT_EQ(Open<RewardedNativeWindow>(), nullptr) << "still loading";
    Seconds(0.2);
    RewardedNativeWindow* w = Open<RewardedNativeWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->closeParent->activeSelf());
    EXPECT_TRUE(w->videoInProgress->activeSelf());
    EXPECT_FALSE(w->videoFinished->activeSelf());

    const double start = engine->time();
    Seconds(c.watchSeconds);
    EXPECT_EQ(engine->time(), start) << "the game clock stands still during the ad";
    EXPECT_EQ(w->closeParent->activeSelf(), c.watchSeconds > 30);
    EXPECT_EQ(w->videoFinished->activeSelf(), c.watchSeconds > 30);
    if (c.remaining) {
      EXPECT_EQ(w->videoRemaining->text, c.remaining);
    }
    EXPECT_TRUE(results.empty());

    switch (c.end) {
      case RewardedCase::End::Close:
        if (w->closeParent->activeSelf())
          w->close->Press();
        else
          w->OnClosePressed();  // a close from outside, before the button shows
        break;
      case RewardedCase::End::CompleteInstantly: w->debugCompleteInstantly->Press(); break;
      case RewardedCase::End::FailInstantly: w->debugFailInstantly->Press(); break;
    }
    EXPECT_EQ(results, std::vector<bool>{c.success});
    EXPECT_FALSE(manager->isShowingAd());
    EXPECT_FALSE(GameTime::paused());
    Frames(1);
    EXPECT_EQ(Open<RewardedNativeWindow>(), nullptr);
    EXPECT_GT(engine->time(), start) << "the game clock runs again";
    EXPECT_LT(manager->realTimeSinceAdShown(), 0.1f);
    EXPECT_FALSE(manager->rewarded().available()) << "the simulated delay after an ad";
    Seconds(0.6);
    EXPECT_TRUE(manager->rewarded().available());
    engine.reset();
  }
}

TEST_F(AdsTest, MockedInterstitialOffersCloseAfterFiveSecondsAndClosingCompletes) {
  Start(Mode::Develop);
  UntilAdsLoaded();
  int completions = 0;
  std::optional<platform::RoutineHandle> showing;
  showing = manager->StartRoutine([](AdsManager* m) -> platform::Routine { co_await m->interstitial().Showing(); }(manager));
  EXPECT_TRUE(manager->isShowingAd());
  Seconds(0.5);
  auto* w = Open<InterstitialNativeWindow>();
  ASSERT_NE(w, nullptr);
  w->onComplete = [next = w->onComplete, &completions] {
    ++completions;
    next();
  };
  Seconds(4.9);
  EXPECT_FALSE(w->closeParent->activeSelf());
  Seconds(0.2);
  ASSERT_TRUE(w->closeParent->activeSelf());
  EXPECT_TRUE(showing->IsRunning());
  w->close->Press();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(manager->isShowingAd());
  Frames(1);
  EXPECT_FALSE(showing->IsRunning());
  EXPECT_EQ(Open<InterstitialNativeWindow>(), nullptr);
}

TEST_F(AdsTest, AnAdOverAPausedGameLeavesItPaused) {
  Start(Mode::Develop);
  UntilAdsLoaded();
  GameTime::Pause();  // as the developer panel does while open
  manager->rewarded().Show(std::function<void(bool)>([](bool) {}));
  Seconds(1);
  Open<RewardedNativeWindow>()->debugCompleteInstantly->Press();
  EXPECT_FALSE(manager->isShowingAd());
  EXPECT_TRUE(GameTime::paused());
}

TEST_F(AdsTest, WhileAdsShowingWaitsForTheEndOfTheAd) {
  Start(Mode::Develop);
  UntilAdsLoaded();
  auto idle = manager->StartRoutine(AdsManager::WhileAdsShowing());
  EXPECT_FALSE(idle.IsRunning()) << "no ad: finished at once";
  manager->rewarded().Show(std::function<void(bool)>([](bool) {}));
  auto waiting = manager->StartRoutine(AdsManager::WhileAdsShowing());
  Seconds(1);
  EXPECT_TRUE(waiting.IsRunning());
  Open<RewardedNativeWindow>()->debugFailInstantly->Press();
  Frames(1);
  EXPECT_FALSE(waiting.IsRunning());
}

/// A stand-in for an ad-network adapter.
class FakeNetwork : public platform::Component, public IAdsSource, public IRewardedVideoSource, public IInterstitialSource {
 public:
  IRewardedVideoSource& rewarded() override { return *this; }
  IInterstitialSource& interstitial() override { return *this; }
  void SetUserConscent(bool) override {}
  bool conscentRequired() override { return false; }
  bool available() override { return true; }
  void Show(std::function<void(bool)> done) override {
    pendingRewarded = std::move(done);
  }
  void Show(std::function<void()> done) override { done(); }
  std::function<void(bool)> pendingRewarded;
};

TEST_F(AdsTest, ReleaseWithoutItsRealSourceHasNoAdsSaysSoOnceAndGoesOn) {
  test_support::LogCapture log;
  Start(Mode::Release);
  AdsSettings::instance().selectedManagerFullName = "Vendor.MaxAdapter";
  Frames(1);
  EXPECT_FALSE(manager->rewarded().available());
  EXPECT_FALSE(manager->interstitial().available());
  std::vector<bool> results;
  int interstitials = 0;
  manager->rewarded().Show(std::function<void(bool)>([&](bool ok) { results.push_back(ok); }));
  manager->interstitial().Show([&] { ++interstitials; });
  manager->rewarded().Show(std::function<void(bool)>([&](bool ok) { results.push_back(ok); }));
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_EQ(interstitials, 1);
  EXPECT_FALSE(manager->isShowingAd());
  EXPECT_FALSE(GameTime::paused());
  auto* message = CorvaneTools::ui::Window::Get<CorvaneTools::ui::MessageWindow>();
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->shown());
  EXPECT_EQ(message->message->text, "No ad available, try again later");
  int reports = 0;
  for (const auto& m : log.messages) reports += m.text.find("Vendor.MaxAdapter") != std::string::npos;
  EXPECT_EQ(reports, 1);
  Frames(3);

  // Once the adapter is loaded and in the scene, it is found and used.
  AdsSourceTypes::Register<FakeNetwork>("Vendor.MaxAdapter");
  auto* network = engine->CreateObject("Network")->AddComponent<FakeNetwork>();
  EXPECT_EQ(AdsManager::adsSourceSDK(), network);
  ASSERT_TRUE(manager->rewarded().available());
  manager->rewarded().Show(std::function<void(bool)>([&](bool ok) { results.push_back(ok); }));
  EXPECT_TRUE(GameTime::paused());
  network->pendingRewarded(true);
  network->pendingRewarded(true);  // an adapter that reports twice rewards once
  EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(GameTime::paused());

  // A destroyed adapter is never reached again.
  platform::SceneObject::DestroyImmediate(&network->sceneObject());
  EXPECT_EQ(AdsManager::adsSourceSDK(), nullptr);
  EXPECT_FALSE(manager->rewarded().available());
  AdsSourceTypes::Unregister("Vendor.MaxAdapter");
}

TEST_F(AdsTest, WatchButtonFollowsAvailabilityAtPhysicsStepsAndIsOffWhileAnAdShows) {
  Start(Mode::Develop);
  platform::Button* button = nullptr;
  platform::SceneObject *yes = nullptr, *no = nullptr;
  WatchAdButtonView* view = nullptr;
  {
    // As a template builds it: the view wakes once its fields are set.
    platform::Engine::BuildScope scope(*engine);
    auto* object = engine->CreateObject("Watch");
    button = platform::UIFactory::CreateButton(object, "Button", "Watch", {400, 150}, {0, 1, 0, 1});
    yes = engine->CreateObject("Available", object);
    no = engine->CreateObject("NotAvailable", object);
    view = object->AddComponent<WatchAdButtonView>();
    view->button = button;
    view->availableParent = yes;
    view->notAvailableParent = no;
  }
  std::vector<bool> finished;
  int rewards = 0, presses = 0;
  view->SubscribeAdWatched(std::function<void(bool)>([&](bool ok) { finished.push_back(ok); }));
  view->SubscribeAdWatched(std::function<void()>([&] { ++rewards; }));
  view->SubscribeWatchAdPressed([&] { ++presses; });

  Frames(1);
  EXPECT_FALSE(button->interactable) << "loading after start";
  EXPECT_TRUE(no->activeSelf());
  UntilAdsLoaded();
  EXPECT_TRUE(button->interactable);
  EXPECT_TRUE(yes->activeSelf());
  EXPECT_FALSE(no->activeSelf());

  button->Press();
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(manager->isShowingAd());
  EXPECT_FALSE(view->available()) << "the source has more ads, but one is on screen";
  view->OnWatchPressed();  // a press meanwhile is reported and shows nothing
  EXPECT_EQ(presses, 2);
  Seconds(1);
  ASSERT_EQ(engine->FindObjectsOfType<RewardedNativeWindow>().size(), 1u);
  Open<RewardedNativeWindow>()->debugCompleteInstantly->Press();
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(rewards, 1);

  Seconds(1);
  AdsSettings::instance().mockedAdsSimulateNoAds = true;
  EXPECT_TRUE(button->interactable) << "until the next physics step";
  Frames(1);
  EXPECT_FALSE(button->interactable);
  EXPECT_FALSE(yes->activeSelf());
  EXPECT_TRUE(no->activeSelf());
}

}  // namespace
