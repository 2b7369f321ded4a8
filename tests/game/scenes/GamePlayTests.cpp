#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/UI.h"
#include "platform/ui/UIText.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/HullAboveWater.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/levels/flow/KeelhartEndLevelWindows.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/ui/TapPoint.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "CorvaneTools/ui/input/TouchesView.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace Keelhart;
using State = CorvaneTools::ECSGame::Level::State;

/// The real game scene, headless at 50 frames a second on a 540 x 960 screen.
class GamePlayTest : public test_support::HeadlessGameTest {
 protected:
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  [[nodiscard]] KeelhartLevelsController& levels() const { return *KeelhartRoot::instance->levels; }
  [[nodiscard]] Ship* ship() const { return engine->FindObjectOfType<Ship>(); }
  [[nodiscard]] TugMover* tug() const { return engine->FindObjectOfType<TugMover>(); }
};

TEST_F(GamePlayTest, ATapStartsLevelOneAndTheKeysAndAFingerSteerTheTug) {
  ASSERT_NE(KeelhartRoot::instance, nullptr);
  EXPECT_EQ(levels().state(), State::inMenu);
  ASSERT_NE(ship(), nullptr);
  ASSERT_NE(tug(), nullptr);
  const glm::vec3 tugAtStart = tug()->transform().position();
  const glm::vec3 shipAtStart = ship()->transform().position();
  // Half a second in the menu, in which the tug may move no more than 0.2.
  Run(25);
  EXPECT_NEAR(glm::distance(tug()->transform().position(), tugAtStart), 0.0f, 0.2f) << "paused before play";

  input.Tap(next(), {270, 400});
  Run(3);
  EXPECT_EQ(levels().state(), State::playing);
  const glm::vec3 tugAtPlay = tug()->transform().position();
  // The key goes down on the next frame and is let go only after 100 frames, so it is held for two
  // seconds.
  input.Key(next(), platform::KeyCode::UpArrow, true);
  Run(100);
  input.Key(next(), platform::KeyCode::UpArrow, false);
  Run(1);
  EXPECT_GT(glm::distance(tug()->transform().position(), tugAtPlay), 3.0f) << "the Up key pushes the tug";
  EXPECT_GT(glm::distance(ship()->transform().position(), shipAtStart), 2.0f) << "the ship drives itself";

  const glm::vec3 beforeDrag = tug()->transform().position();
  // The finger lands, then slides 150 pixels to the right two frames later. The loop repeats that
  // last point up to frame 99, and no release is queued, so the finger stays down for the whole
  // run below.
  input.Press(next(), {270, 600}).Move(next() + 2, {420, 600});
  for (int f = 3; f < 100; ++f) input.Move(next() + f, {420, 600});
  Run(100);
  EXPECT_GT(glm::distance(tug()->transform().position(), beforeDrag), 3.0f) << "a held drag pushes the tug";
}

TEST_F(GamePlayTest, TheTugsDrawnDeckStaysAboveTheWaterWhileItShovesTheShip) {
  // From the start of the level the tug pushes the ship's stern, in its wake, for 20 seconds: its
  // body bobs deep when it drops from riding the waves and at the knocks of the push, but the drawn
  // deck's edge must never go under the surface (the hull would vanish, the cabin float).
  auto* river = engine->FindObjectOfType<RiverWater>();
  auto* model = engine->FindObjectOfType<HullAboveWater>();
  ASSERT_TRUE(river && model);
  input.Tap(next(), {270, 400});
  Run(3);
  ASSERT_EQ(levels().state(), State::playing);
  input.Key(next(), platform::KeyCode::UpArrow, true);
  float lowestDrawn = 1e9f, lowestBody = 1e9f, nearestShip = 1e9f;
  for (int f = 0; f < 1000 && levels().state() == State::playing; ++f) {
    engine->Frame();
    // The deck's edge (0.6 over the origin): bow, waist and stern on both sides.
    for (float x : {-0.9f, 0.9f})
      for (float z : {-1.9f, 0.0f, 1.9f}) {
        const glm::vec3 p = model->transform().TransformPoint({x, 0.6f, z});
        lowestDrawn = std::min(lowestDrawn, p.y - river->GetWaterHeight(p));
      }
    lowestBody = std::min(lowestBody, model->LowestDeckEdge());
    nearestShip = std::min(nearestShip, glm::distance(tug()->transform().position(), ship()->transform().position()));
  }
  EXPECT_LT(nearestShip, 8.5f) << "the tug reached the ship's stern";
  EXPECT_LT(lowestBody, 0.0f) << "the body itself dips under: the case the lift is for";
  EXPECT_GT(lowestDrawn, 0.05f) << "lowest drawn deck edge over the water";
  Run(400);
  input.Key(next(), platform::KeyCode::UpArrow, false);
  Run(600);
  EXPECT_LT(model->lift(), 0.3f) << "the model settles back as the bobbing calms";
}

/// The game scene loaded while the log is listened to.
class QuietLoadTest : public GamePlayTest {
 protected:
  // A member, so it is already listening when SetUp loads the scene; made in the test body, it
  // would miss the loading.
  test_support::LogCapture log;
};

TEST_F(QuietLoadTest, TheGameSceneLoadsWithoutExceptionsAndTheTouchMarkersCanBeCopied) {
  EXPECT_EQ(log.Count(platform::LogType::Exception), 0u) << ::testing::PrintToString(log.Errors());
  CorvaneTools::TouchesView* touches = CorvaneTools::TouchesView::instance;
  ASSERT_NE(touches, nullptr);
  ASSERT_NE(touches->touchViewTemplate.get(), nullptr);
  // Both results have to differ from each other and from the template: handing out the template
  // itself would make two fingers share one marker.
  CorvaneTools::TouchView* first = touches->CreateTouch();
  CorvaneTools::TouchView* second = touches->CreateTouch();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first, touches->touchViewTemplate.get());
}

template <const char* Folder>
class FixtureLevelTest : public GamePlayTest {
 protected:
  std::string levelsFolder() const override { return test_support::FixturesDir() + "/levels/" + Folder; }
  /// Starts the level with a tap and runs until it ends or `seconds` of game time pass.
  void PlayUntilTheEnd(float seconds) {
    input.Tap(next(), {270, 400});
    for (int f = 0; f < static_cast<int>(seconds / 0.02f) && !ended(); ++f) engine->Frame();
  }
  [[nodiscard]] bool ended() const { return levels().state() == State::win || levels().state() == State::lose; }
};

// Named arrays, because a string literal cannot be a template argument: it takes an object with
// static storage.
constexpr char kBrokenFolder[] = "broken";
constexpr char kWinFolder[] = "win";
constexpr char kLoseFolder[] = "lose";
using NoLevelTest = FixtureLevelTest<kBrokenFolder>;
using WinTest = FixtureLevelTest<kWinFolder>;
using LoseTest = FixtureLevelTest<kLoseFolder>;

TEST_F(NoLevelTest, WithoutAValidLevelTheGameSaysSoAndRunsOn) {
  Run(5);
  auto* message = CorvaneTools::ui::Window::Get<CorvaneTools::ui::MessageWindow>();
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->shown());
  ASSERT_TRUE(message->message);
  // The message has to name the file that failed, not just say that something did.
  EXPECT_THAT(message->message->text, ::testing::HasSubstr("01-cut-short.json"));
  EXPECT_EQ(ship(), nullptr);
  // With no level and no ship a tap has nothing to start, and the frames after it must still run.
  input.Tap(next(), {270, 400});
  Run(20);
  EXPECT_EQ(KeelhartRoot::instance->levels->locationsCount(), 0);
}

TEST_F(WinTest, TheShipReachesTheFinishParksInTheGlideAndTheLevelIsWon) {
  EXPECT_EQ(levels().state(), State::inMenu);
  PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::win);
  EXPECT_EQ(levels().levelsPlayed(), 1);
  EXPECT_TRUE(levels().LastGameIsWin());
  // The ship still has its full 5 points, so the win did not come at the price of a hit.
  EXPECT_EQ(ship()->HP(), 5);
  // Parked where the finish says, within the glide's end.
  const glm::vec3 p = ship()->transform().position();
  EXPECT_NEAR(p.x, 0.0f, 0.05f);
  EXPECT_NEAR(p.z, 34.0f, 0.05f);
}

TEST_F(LoseTest, TheShipBreaksOnTheRockSinksAndTheLevelIsLost) {
  PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::lose);
  EXPECT_FALSE(levels().LastGameIsWin());
  EXPECT_FALSE(ship()->Alive);
  EXPECT_LE(ship()->HP(), 0);
  // Taken right after the loss; over the next 250 frames, five seconds, the ship must drop by more
  // than 1.
  const float y = ship()->transform().position().y;
  Run(250);
  EXPECT_LT(ship()->transform().position().y, y - 1.0f) << "the broken ship sinks";
  EXPECT_EQ(levels().state(), State::lose) << "until the player chooses in the lose window";
}

/// The win and lose windows over the fixture levels, driven by taps on their buttons.
template <const char* Folder>
class EndWindowsTest : public FixtureLevelTest<Folder> {
 protected:
  using Base = FixtureLevelTest<Folder>;
  using Base::engine;
  using Base::input;
  using Base::levels;
  using Base::next;
  using Base::Run;
  using Base::ship;

  /// Runs frames until `done` holds or `seconds` of frames have passed; whether it held.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    // The condition is asked before each frame and once more after the last. One that already
    // holds costs no frame, and one that comes true on the final frame still counts. A limit of 1
    // second is 50 frames.
    for (int f = 0; f < static_cast<int>(seconds / 0.02f); ++f) {
      if (done()) return true;
      engine->Frame();
    }
    return done();
  }
  /// Taps a button where it is on screen; false when it is hidden or cannot be pressed.
  bool TapButton(const platform::Button* b) {
    // The tap goes through the input system at the button's place on screen instead of calling its
    // handler, so a button the player could not press fails here too. The two frames after it let
    // the tap be handled.
    const std::optional<glm::vec2> at = TapPoint(b);
    if (!at) return false;
    input.Tap(next(), *at);
    Run(2);
    return true;
  }
  [[nodiscard]] static KeelhartWinLevelWindow* win() { return CorvaneTools::ui::Window::Get<KeelhartWinLevelWindow>(); }
  [[nodiscard]] static KeelhartLoseLevelWindow* lose() { return CorvaneTools::ui::Window::Get<KeelhartLoseLevelWindow>(); }
  [[nodiscard]] static bool MenuShown() { return CorvaneTools::ECSGame::Locations::MainMenuWindow::IsShown(); }
  [[nodiscard]] static std::string caption() {
    return CorvaneTools::ECSGame::Locations::LevelBasedView::instance()->levelText->text;
  }
  [[nodiscard]] static double money() {
    return KeelhartRoot::instance->Get<CorvaneTools::ECSGame::Player::Money::PlayerMoneyController>()->amount();
  }
  [[nodiscard]] static std::string counter() { return CorvaneTools::ui::PlayerMoneyView::instance->money->text; }
  /// Waits for the mocked rewarded video, watches it to its end with the game clock stopped, and
  /// closes it.
  void WatchTheAd() {
    using CorvaneTools::services::RewardedNativeWindow;
    // Looked up afresh each time, since the window comes and goes; a pointer kept from before the
    // closing would be stale at the last check.
    auto ad = [this] { return this->engine->template FindObjectOfType<RewardedNativeWindow>(); };
    // A failed ASSERT returns from this helper only, and the calling test carries on after it.
    ASSERT_TRUE(RunUntil([&] { return ad() != nullptr; }, 2.0f)) << "the mocked ad opens";
    EXPECT_EQ(engine->timeScale(), 0.0f) << "the game stands still under the ad";
    EXPECT_FALSE(TapPoint(ad()->close.get())) << "no closing before the video's end";
    // The limit is counted in frames, so this wait ends even though the time scale is 0. The 32
    // seconds are 1600 frames.
    ASSERT_TRUE(RunUntil([&] { return TapPoint(ad()->close.get()).has_value(); }, 32.0f));
    EXPECT_TRUE(ad()->videoIsFinished());
    ASSERT_TRUE(TapButton(ad()->close.get()));
    EXPECT_EQ(ad(), nullptr);
    EXPECT_GT(engine->timeScale(), 0.0f);
  }
  /// Plays to a win and waits until the win window offers its buttons.
  void WinAndWaitForTheButtons() {
    // Needs this->, because the base depends on the template parameter and this name is not among
    // those brought in above.
    this->PlayUntilTheEnd(30.0f);
    ASSERT_EQ(levels().state(), State::win);
    ASSERT_NE(win(), nullptr);
    ASSERT_TRUE(RunUntil([] { return win()->shown(); }, 1.0f)) << "the win window opens half a second after the win";
    ASSERT_TRUE(RunUntil([] { return win()->buttonsParent->activeSelf(); }, 3.0f));
  }
  /// Plays to a loss and waits for the lose window.
  void LoseAndWaitForTheWindow() {
    this->PlayUntilTheEnd(30.0f);
    ASSERT_EQ(levels().state(), State::lose);
    ASSERT_NE(lose(), nullptr);
    ASSERT_TRUE(RunUntil([] { return lose()->shown(); }, 1.0f));
  }
};
using WinWindowTest = EndWindowsTest<kWinFolder>;
using LoseWindowTest = EndWindowsTest<kLoseFolder>;

TEST_F(WinWindowTest, NextPaysTheRewardAndShowsTheNextLevelsMenu) {
  PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::win);
  Run(5);
  EXPECT_FALSE(win()->shown()) << "shown only after its delay";
  ASSERT_TRUE(RunUntil([] { return win()->shown(); }, 1.0f));
  EXPECT_FALSE(MenuShown());
  EXPECT_EQ(win()->shownTextLabel->text, "SHORT RUN\nCOMPLETED!");
  EXPECT_EQ(caption(), "") << "the level caption is cleared under an end window";
  EXPECT_EQ(win()->rewardView->rewardText->text, "50");
  EXPECT_FALSE(win()->buttonsParent->activeSelf()) << "the buttons wait for the stars";
  const std::string offer = win()->xAdRewardTitle->text;
  EXPECT_EQ(offer, "Get x" + std::to_string(win()->xRewardForAd));
  EXPECT_TRUE(win()->xRewardForAd == 2 || win()->xRewardForAd == 3);
  ASSERT_TRUE(RunUntil([] { return win()->buttonsParent->activeSelf(); }, 3.0f));
  ASSERT_EQ(win()->stars.size(), 3u);
  EXPECT_TRUE(win()->stars[0]->starParent->activeSelf());
  EXPECT_TRUE(win()->stars[1]->starParent->activeSelf());

  EXPECT_EQ(money(), 0.0);
  EXPECT_EQ(counter(), "0");
  platform::Ref<CorvaneTools::ECSGame::Locations::LevelView> won = KeelhartLevelsView::instance()->shownLocationView();
  ASSERT_TRUE(won);
  ASSERT_TRUE(TapButton(win()->nextLevelButton.get()));
  EXPECT_FALSE(win()->buttonsParent->activeSelf()) << "one choice per win";
  // The world moves past the level with the payout, so that no save holds one without the other;
  // the level just won stays behind the coins.
  EXPECT_EQ(levels().currLocationInd(), 1);
  Run(10);
  EXPECT_TRUE(won);
  EXPECT_EQ(KeelhartLevelsView::instance()->shownLocationView(), won.get());
  // Paid in chunks as the coins land, the window waiting for the last one.
  std::vector<double> steps;
  ASSERT_TRUE(RunUntil([&] {
    if (steps.empty() || steps.back() != money()) steps.push_back(money());
    return MenuShown();
  }, 10.0f));
  EXPECT_GT(steps.size(), 3u) << "chunks";
  EXPECT_EQ(money(), 50.0);
  EXPECT_FALSE(CorvaneTools::ui::MoneySoakEffect::IsPlaying());
  Run(3);
  EXPECT_EQ(counter(), "50");
  EXPECT_FALSE(win()->shown());
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 1);
  Run(3);
  EXPECT_FALSE(won) << "the next level is built once the window has closed";
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(ship()->Alive);
}

TEST_F(WinWindowTest, TheAdOfferMultipliesTheRewardBeforeMovingOn) {
  WinAndWaitForTheButtons();
  // Kept before the tap, so that the later sums do not depend on what the window holds after the
  // ad.
  const int factor = win()->xRewardForAd;
  ASSERT_TRUE(TapButton(win()->xAdRewardForButton->button.get()));
  WatchTheAd();
  EXPECT_FALSE(win()->buttonsParent->activeSelf());
  EXPECT_FALSE(win()->xAdRewardForButton->sceneObject().activeSelf());
  // The label changes before any menu appears: 100 for a factor of 2, 150 for 3.
  ASSERT_TRUE(RunUntil([&] { return win()->rewardView->rewardText->text == std::to_string(50 * factor); }, 1.0f));
  EXPECT_TRUE(win()->shown()) << "the multiplied reward is shown a moment before the payment";
  ASSERT_TRUE(RunUntil([] { return MenuShown(); }, 10.0f));
  EXPECT_EQ(levels().currLocationInd(), 1);
  EXPECT_EQ(money(), 50.0 * factor);
  Run(3);
  EXPECT_EQ(counter(), std::to_string(50 * factor));
}

TEST_F(WinWindowTest, AFailedAdKeepsTheOfferAndPaysNothing) {
  WinAndWaitForTheButtons();
  ASSERT_TRUE(TapButton(win()->xAdRewardForButton->button.get()));
  using CorvaneTools::services::RewardedNativeWindow;
  auto ad = [this] { return this->engine->template FindObjectOfType<RewardedNativeWindow>(); };
  ASSERT_TRUE(RunUntil([&] { return ad() != nullptr; }, 2.0f));
  Run(10);
  ASSERT_TRUE(TapButton(ad()->debugFailInstantly.get()));
  Run(10);
  EXPECT_TRUE(win()->shown());
  EXPECT_TRUE(win()->buttonsParent->activeSelf()) << "the player may still choose";
  EXPECT_EQ(money(), 0.0);
  EXPECT_EQ(win()->rewardView->rewardText->text, "50");
  // NEXT, held while the ad ran, takes the plain reward again.
  ASSERT_TRUE(TapButton(win()->nextLevelButton.get()));
  ASSERT_TRUE(RunUntil([] { return MenuShown(); }, 10.0f));
  EXPECT_EQ(money(), 50.0);
}

// A level jump while the coins fly takes the window away, and the level jumped to is built at once.
TEST_F(WinWindowTest, AJumpWhileTheCoinsFlyBuildsTheLevelJumpedTo) {
  WinAndWaitForTheButtons();
  platform::Ref<CorvaneTools::ECSGame::Locations::LevelView> won = KeelhartLevelsView::instance()->shownLocationView();
  ASSERT_TRUE(TapButton(win()->nextLevelButton.get()));
  Run(10);
  ASSERT_TRUE(won) << "held behind the coins";
  levels().DebugChangeLocation(0);
  Run(3);
  EXPECT_FALSE(win()->shown());
  EXPECT_FALSE(won);
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(MenuShown());
  ASSERT_TRUE(RunUntil([] { return !CorvaneTools::ui::MoneySoakEffect::IsPlaying(); }, 10.0f));
  Run(5);
  EXPECT_EQ(levels().currLocationInd(), 0);
  EXPECT_EQ(money(), 50.0) << "the payout still lands";
}

// Between the tap on the offer and its ad's end (0.5 s of loading in develop builds, then the
// video) the other choice cannot be taken: NEXT then would pay x1 and the ad's reward be lost.
TEST_F(WinWindowTest, NextWaitsWhileTheOfferedAdLoadsAndShows) {
  WinAndWaitForTheButtons();
  const int factor = win()->xRewardForAd;
  const std::optional<glm::vec2> nextAt = TapPoint(win()->nextLevelButton.get());
  ASSERT_TRUE(nextAt);
  ASSERT_TRUE(TapButton(win()->xAdRewardForButton->button.get()));
  ASSERT_EQ(engine->FindObjectOfType<CorvaneTools::services::RewardedNativeWindow>(), nullptr) << "still loading";
  input.Tap(next(), *nextAt);
  Run(3);
  EXPECT_FALSE(CorvaneTools::ui::MoneySoakEffect::IsPlaying()) << "nothing paid";
  WatchTheAd();
  ASSERT_TRUE(RunUntil([] { return MenuShown(); }, 10.0f));
  EXPECT_EQ(money(), 50.0 * factor);
  EXPECT_EQ(levels().currLocationInd(), 1);
}

TEST_F(LoseWindowTest, ContinueForAnAdPlaysTheSameLevelOnWithAWholeShip) {
  // Measures the distance along the river's spline, so that bends do not matter. It asks for the
  // ship and the spline on each call, as the level may have been built anew in between.
  auto along = [this] { return SplinePositioner::instance->GetClosestPoint(ship()->transform().position()).totalDistance; };
  const float spawn = along();
  LoseAndWaitForTheWindow();
  const float broke = along();
  // Makes sure the ship got well away from its spawn, so that the position after continuing has a
  // real distance to be compared with.
  ASSERT_GT(broke, spawn + 5.0f) << "the fixture's rock lies down the river";
  EXPECT_EQ(lose()->shownTextLabel->text, "LEVEL 1\nFAILED!");
  ASSERT_TRUE(lose()->continueForAdButton->sceneObject().activeInHierarchy());
  ASSERT_TRUE(TapButton(lose()->continueForAdButton->button.get()));
  WatchTheAd();
  EXPECT_FALSE(lose()->shown());
  EXPECT_EQ(levels().state(), State::playing);
  EXPECT_FALSE(MenuShown());
  Run(3);
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(ship()->Alive);
  EXPECT_EQ(ship()->HP(), 5);
  // The ship returns a fixed distance before the break, but never before its spawn. With a spawn
  // at 2 and a back-off of 6, a break at 20 gives 14, while a break at 7 would give 1 and is held
  // at 2. The tolerance of 1 also takes in the three frames already sailed.
  EXPECT_NEAR(along(), std::max(spawn, broke - KeelhartLevelView::kContinueBackOff), 1.0f)
      << "on from a little short of where it broke";
  const glm::vec3 at = ship()->transform().position();
  Run(50);
  EXPECT_GT(glm::distance(ship()->transform().position(), at), 0.5f) << "under way without the menu";
  EXPECT_EQ(levels().currLocationInd(), 0);
  // Continuing belongs to the same attempt, so the count of levels played stays at 1.
  EXPECT_EQ(levels().levelsPlayed(), 1);
  // Lost again: the window comes back.
  for (int f = 0; f < 1500 && levels().state() == State::playing; ++f) engine->Frame();
  // The loop gives up after 1500 frames whatever has happened, so the state shows whether the ship
  // was really lost again.
  EXPECT_EQ(levels().state(), State::lose);
  EXPECT_TRUE(RunUntil([] { return lose()->shown(); }, 1.0f));
}

// A jump to another level (developer panel, autoplay) takes a shown lose window, or a win window
// still waiting for its delay, away with the level it belonged to.
TEST_F(LoseWindowTest, AJumpToAnotherLevelLeavesNoEndWindowBehind) {
  LoseAndWaitForTheWindow();
  // Locations count from 0, so this goes to the second level while the lose window is still open.
  levels().DebugChangeLocation(1);
  Run(2);
  EXPECT_FALSE(lose()->shown());
  EXPECT_TRUE(MenuShown());
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 1);
  // Lost again, jumped away before the window's delay has run out: it never opens.
  levels().DebugChangeLocation(0);
  Run(3);
  this->PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::lose);
  // Jumps on the very frame the loss was seen, while the window is still waiting for its delay.
  levels().DebugChangeLocation(1);
  // Here false is the wanted result. Other tests see this window open within a second of the loss,
  // so two seconds are enough to show that it was called off.
  EXPECT_FALSE(RunUntil([] { return lose()->shown(); }, 2.0f));
  EXPECT_TRUE(MenuShown());
}

TEST_F(LoseWindowTest, RestartWaitsWhileTheContinueAdLoads) {
  LoseAndWaitForTheWindow();
  const std::optional<glm::vec2> restartAt = TapPoint(lose()->restartLevelButton.get());
  ASSERT_TRUE(restartAt);
  ASSERT_TRUE(TapButton(lose()->continueForAdButton->button.get()));
  input.Tap(next(), *restartAt);
  Run(3);
  EXPECT_TRUE(lose()->shown());
  EXPECT_FALSE(MenuShown());
  WatchTheAd();
  EXPECT_EQ(levels().state(), State::playing) << "the ad's continue, not the restart";
  // The next loss offers both again.
  for (int f = 0; f < 1500 && levels().state() == State::playing; ++f) engine->Frame();
  ASSERT_TRUE(RunUntil([] { return lose()->shown(); }, 1.0f));
  EXPECT_TRUE(lose()->restartLevelButton->IsInteractable());
}

TEST_F(LoseWindowTest, RestartShowsTheSameLevelsMenuWithAWholeShip) {
  LoseAndWaitForTheWindow();
  ASSERT_TRUE(TapButton(lose()->restartLevelButton.get()));
  EXPECT_FALSE(lose()->shown());
  EXPECT_TRUE(MenuShown());
  // Unlike continuing, a restart goes back to the menu and waits for a new tap, on the same level
  // 0.
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 0);
  EXPECT_EQ(levels().levelsPlayed(), 1);
  // The caption is empty under an end window and has to come back with the menu.
  EXPECT_EQ(caption(), "LEVEL 1");
  Run(3);
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(ship()->Alive);
  EXPECT_EQ(ship()->HP(), 5);
}

}  // namespace
