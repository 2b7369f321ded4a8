/*
 * Plays the real game scene headless through scripted taps, drags and keys and checks the pause,
 * the restart, the hints and the berth light. Input is queued for coming frames, counted from
 * next(), and takes effect only as the engine runs them, so the helpers queue first and run
 * afterwards. A test begins on the main menu, and Start() taps from there into play. The derived
 * fixtures change nothing but the level folder, giving a pinned ship, an automatic finish or a
 * manual one. Level state, time scale and shown widgets are then read from the live scene.
 */
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/levels/view/BerthView.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/levels/flow/StuckWatch.h"
#include "game/levels/flow/KeelhartPauseWindow.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "game/ui/GameScreenUi.h"
#include "game/ui/TapPoint.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/Selectable.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace Keelhart;
using CorvaneTools::ECSGame::Locations::MainMenuWindow;
using State = CorvaneTools::ECSGame::Level::State;

/// The real game scene, headless at 50 frames a second on a 540 x 960 screen, over the level
/// folder of the fixture (empty: the authored levels), in release mode (the pause is for players).
class GameScreenTest : public test_support::HeadlessGameTest {
 protected:
  // Override point for the derived fixtures: the name returned is a folder under the levels folder
  // of the test fixtures, so "win" gives ".../levels/win".
  virtual std::string fixture() const { return ""; }
  [[nodiscard]] std::string levelsFolder() const override {
    return fixture().empty() ? "" : test_support::FixturesDir() + "/levels/" + fixture();
  }
  // The build mode lives in a singleton and the Escape test below switches it to Develop, so it is
  // set here and not assumed.
  void Prepare() override {
    CorvaneTools::services::BuildModeSettings::instance()._mode = CorvaneTools::services::BuildModeType::Release;
  }
  // Turns seconds into whole frames of 0.02 s: 0.5 s is 25 frames, 1 s is 50. The added half
  // rounds to the nearest frame, as a quotient just under a whole number would otherwise lose one
  // in the cast.
  void RunSeconds(float seconds) { Run(static_cast<int>(seconds / 0.02f + 0.5f)); }
  // The first frame not yet run. It stays the same while input is being queued and moves on only
  // when frames run, so offsets from it within one gesture line up.
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  [[nodiscard]] KeelhartLevelsController& levels() const { return *KeelhartRoot::instance->levels; }
  // Searched anew on every call, so after a restart a test reads the ship now in the scene and not
  // a pointer kept from before.
  [[nodiscard]] Ship* ship() const { return engine->FindObjectOfType<Ship>(); }
  [[nodiscard]] static KeelhartPauseWindow* pause() { return CorvaneTools::ui::Window::Get<KeelhartPauseWindow>(); }
  /// On the game screen's widgets, which are hidden outside play.
  [[nodiscard]] GameScreenHints* hints() const {
    // The argument true takes in inactive objects too, without which the hints could not be found
    // on the menu. The result is null if the scene has none.
    const auto all = engine->FindObjectsOfType<GameScreenHints>(true);
    return all.empty() ? nullptr : all.front();
  }
  // A null reference counts as not shown, and so does an active object under an inactive parent.
  [[nodiscard]] static bool Shown(const platform::Ref<platform::SceneObject>& o) { return o && o->activeInHierarchy(); }
  /// The game screen's pause button.
  [[nodiscard]] const platform::Button* pauseButton() const {
    // The button is recognised by its parent's name, "Pause", and is found even while inactive, so
    // that a test can ask for its tap point on the menu. Renaming that parent makes this return
    // null.
    for (platform::Button* b : engine->FindObjectsOfType<platform::Button>(true))
      if (b->sceneObject().parent() && b->sceneObject().parent()->name() == "Pause") return b;
    return nullptr;
  }
  // Taps the menu at a fixed point and gives the level three frames to begin. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void Start() {
    input.Tap(next(), {270, 400});
    Run(3);
    ASSERT_EQ(levels().state(), State::playing);
  }
  // Queues nothing and returns false when the button has no tap point, so asserting the result
  // also proves that the button could be tapped at that moment.
  bool TapButton(const platform::Button* b) {
    const std::optional<glm::vec2> at = TapPoint(b);
    if (!at) return false;
    input.Tap(next(), *at);
    Run(2);
    return true;
  }
  // Goes down on one frame and up on the next, and both are run before returning. The key is
  // therefore released again, and a second call with the same key counts as a new press.
  void Key(platform::KeyCode key) {
    input.Key(next(), key, true).Key(next() + 1, key, false);
    Run(2);
  }
};

TEST_F(GameScreenTest, ThePauseButtonStopsTheClockSoftlyAndResumePlaysOn) {
  EXPECT_FALSE(TapPoint(pauseButton())) << "only on the game screen";
  Start();
  RunSeconds(1);
  ASSERT_TRUE(TapButton(pauseButton()));
  ASSERT_NE(pause(), nullptr);
  EXPECT_TRUE(pause()->shown());
  EXPECT_EQ(pause()->captionLabel->text, "FIRST VOYAGE");
  // Only the two frames of TapButton have passed, 0.04 s, so a clock that eases down must still be
  // above zero. Half a second later it has to be exactly zero.
  EXPECT_GT(engine->timeScale(), 0.0f) << "eased, not cut";
  RunSeconds(0.5f);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  // Taken once the clock has reached zero. Read any earlier, it would include the way the ship
  // still makes while the clock eases down, and the exact comparison below would fail.
  const glm::vec3 at = ship()->transform().position();
  RunSeconds(2);
  EXPECT_EQ(ship()->transform().position(), at) << "nothing moves while paused";
  EXPECT_EQ(levels().state(), State::playing);

  ASSERT_TRUE(TapButton(pause()->resumeButton.get()));
  EXPECT_FALSE(pause()->shown());
  RunSeconds(0.5f);
  EXPECT_EQ(engine->timeScale(), 1.0f);
  RunSeconds(1);
  // Measured from the paused position, so it covers the movement during the easing as well as the
  // full second after it.
  EXPECT_GT(glm::distance(ship()->transform().position(), at), 0.5f) << "the ship is under way again";
  EXPECT_FALSE(CorvaneTools::ECSGame::GameTime::IsChangingSoft);
}

TEST_F(GameScreenTest, EscapeAndTheBackKeyOpenThePauseWindowAndCloseItAgain) {
  Key(platform::KeyCode::Escape);
  EXPECT_FALSE(pause()->shown()) << "nothing to pause on the main menu";
  Start();
  // Both keys have to work as a toggle: the first press opens the window and stops the clock, the
  // second closes it and brings the clock back to full speed.
  for (platform::KeyCode key : {platform::KeyCode::Escape, platform::KeyCode::AppBack}) {
    Key(key);
    EXPECT_TRUE(pause()->shown());
    RunSeconds(0.5f);
    EXPECT_EQ(engine->timeScale(), 0.0f);
    Key(key);
    EXPECT_FALSE(pause()->shown());
    RunSeconds(0.5f);
    EXPECT_EQ(engine->timeScale(), 1.0f);
  }
  // The developer panel over a paused level keeps the keys, and the clock stays stopped.
  Key(platform::KeyCode::Escape);
  // The window is left open on purpose, and the clock gets its half second to stop before the
  // panel comes up.
  RunSeconds(0.5f);
  auto* panel = CorvaneTools::devtools::DebugPanel::instance;
  ASSERT_NE(panel, nullptr);
  // A develop build opens it without a password.
  CorvaneTools::services::BuildModeSettings::instance()._mode = CorvaneTools::services::BuildModeType::Develop;
  panel->SetShown(true);
  ASSERT_TRUE(panel->shown());
  // With the panel shown this press must not reach the pause window, which would otherwise close
  // and let the clock run.
  Key(platform::KeyCode::Escape);
  RunSeconds(0.5f);
  EXPECT_TRUE(pause()->shown());
  EXPECT_EQ(engine->timeScale(), 0.0f);
  panel->SetShown(false);
  RunSeconds(0.5f);
  EXPECT_EQ(engine->timeScale(), 0.0f) << "the panel lifts no pause it did not make";
  // With the panel hidden the same key closes the pause window again.
  Key(platform::KeyCode::Escape);
  RunSeconds(0.5f);
  EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(GameScreenTest, RestartFromThePauseWindowShowsTheSameLevelsMenuAndComposesNoEvent) {
  Start();
  RunSeconds(1);
  Key(platform::KeyCode::Escape);
  // This is a reference to the live list, so its size and last time stamp are copied before the
  // restart. Comparing the stamp as well would reveal a new event even if the size stayed the
  // same.
  const auto& recent = CorvaneTools::services::Analytics::recent();
  const size_t events = recent.size();
  const int64_t lastEvent = recent.empty() ? 0 : recent.back().utcTicks;
  ASSERT_TRUE(TapButton(pause()->restartButton.get()));
  EXPECT_FALSE(pause()->shown());
  EXPECT_TRUE(MainMenuWindow::IsShown());
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 0);
  EXPECT_EQ(levels().levelsPlayed(), 0) << "left, neither won nor lost";
  EXPECT_EQ(recent.size(), events);
  EXPECT_EQ(recent.empty() ? 0 : recent.back().utcTicks, lastEvent);
  RunSeconds(0.5f);
  EXPECT_EQ(engine->timeScale(), 1.0f) << "the menu runs on the clock again";
  ASSERT_NE(ship(), nullptr);
  EXPECT_EQ(ship()->HP(), 5);
  // Playing again from the menu shows that the restart left it able to take the starting tap.
  Start();
}

TEST_F(GameScreenTest, ThePauseButtonLiesInTheSafeAreaClearOfTheBotsFingerAndThePanelCorner) {
  Start();
  const auto* rt = dynamic_cast<const platform::RectTransform*>(&pauseButton()->transform());
  ASSERT_NE(rt, nullptr);
  const auto c = rt->GetWorldCorners();  // screen pixels, origin bottom-left
  // Corners 0 and 2 lie diagonally opposite, lower left and upper right, so the two points span
  // the whole button.
  const glm::vec2 lo(c[0]), hi(c[2]);
  EXPECT_GE(lo.x, 0.0f);
  EXPECT_LE(hi.x, 540.0f);
  EXPECT_LE(hi.y, 960.0f);
  // The developer panel's corner: the left 15 % of the top 15 %.
  EXPECT_TRUE(lo.x > 540 * 0.15f || hi.y < 960 * 0.85f);
  // The bot's finger: down at (50 %, 45 %) and at most 0.3 of the short side plus its 14-pixel
  // threshold away.
  const float reach = 0.3f * 540 + 14;
  // The finger goes down at y = 432 and reaches 0.3 * 540 + 14 = 176 pixels, so the button's lower
  // edge has to lie above 608.
  const glm::vec2 finger(270, 960 * 0.45f);
  EXPECT_GT(lo.y, finger.y + reach);
  // Below the money counter.
  EXPECT_LT(hi.y, 960 - 24 * 0.5f - 88 * 0.5f);
}

/// The game screen over the fixture level whose ship runs into a pier spanning the river.
class PinnedShipTest : public GameScreenTest {
 protected:
  std::string fixture() const override { return "stuck"; }
};

TEST_F(PinnedShipTest, APinnedShipGetsTheRestartOfferAfterEightSecondsAndItRestarts) {
  Start();
  RunSeconds(StuckWatch::kStuckSeconds);
  ASSERT_FALSE(Shown(hints()->stuckOffer)) << "the ship drives a moment before it meets the pier";
  // The stall is counted only from the moment the ship is held, so these extra seconds make up for
  // the drive to the pier.
  RunSeconds(4);
  ASSERT_TRUE(Shown(hints()->stuckOffer));
  EXPECT_EQ(ship()->HP(), 5) << "pinned, not broken";
  EXPECT_FALSE(Shown(hints()->goalHint)) << "the offer takes the hint's place";
  // Paused, the offer stays and the watch stands still.
  const float stalled = StuckWatch::instance()->stalledSeconds();
  Key(platform::KeyCode::Escape);
  RunSeconds(1);
  // The tolerance allows for the time the watch still counts while the clock eases to zero. A
  // watch that ran on through the pause would be about a second ahead and fail.
  EXPECT_NEAR(StuckWatch::instance()->stalledSeconds(), stalled, 0.3f);
  Key(platform::KeyCode::Escape);
  // Lets the clock get back to full speed before the offer's button is tapped.
  RunSeconds(0.5f);
  ASSERT_TRUE(TapButton(hints()->stuckRestart.get()));
  EXPECT_TRUE(MainMenuWindow::IsShown());
  EXPECT_EQ(levels().state(), State::inMenu);
  Run(3);
  EXPECT_FALSE(Shown(hints()->stuckOffer));
  Start();
  // A stall count carried over from the first attempt would bring the offer up within these two
  // seconds.
  RunSeconds(2);
  EXPECT_FALSE(Shown(hints()->stuckOffer)) << "a fresh watch for the new attempt";
}

/// A clear run to an automatic finish.
class BerthWinTest : public GameScreenTest {
 protected:
  std::string fixture() const override { return "win"; }
};

TEST_F(BerthWinTest, TheBerthLightsOnceTheShipLiesInItAndAClearRunIsNeverStuck) {
  // Looked up before Start(), so the level and its berth have to exist behind the menu already.
  BerthView* berth = engine->FindObjectOfType<BerthView>();
  ASSERT_NE(berth, nullptr);
  EXPECT_FALSE(berth->lit());
  const glm::vec3 at = berth->transform().position();
  EXPECT_NEAR(at.x, 0.0f, 0.01f);
  EXPECT_NEAR(at.z, 34.0f, 0.01f);
  EXPECT_GT(berth->footprint.y, berth->footprint.x) << "the ship's own footprint, long and narrow";
  Start();
  // Stepped one frame at a time so that an offer or hint flashing up for a single frame is caught.
  // The limit of 1500 frames, 30 s, ends the loop if the level is never won, and the assertion
  // after it then fails.
  for (int f = 0; f < 1500 && levels().state() == State::playing; ++f) {
    engine->Frame();
    ASSERT_FALSE(Shown(hints()->stuckOffer)) << "at frame " << f;
    ASSERT_FALSE(Shown(hints()->parkingHint)) << "parked by itself";
  }
  ASSERT_EQ(levels().state(), State::win);
  // The loop stops on the frame that changes the state, so the berth gets one more frame before
  // its light is read.
  Run(1);
  EXPECT_TRUE(berth->lit());
  // Turned past the tolerance in its berth, the ship is out of it.
  Ship* s = ship();
  // Multiplied from the left, the 12 degrees turn the ship about the world's up axis, whatever its
  // heading.
  const glm::quat turned = glm::angleAxis(glm::radians(12.0f), glm::vec3(0, 1, 0)) * s->transform().rotation();
  s->transform().SetRotation(turned);
  // The body gets the same rotation as the transform, so that the two agree when the next frame
  // runs.
  if (auto* body = s->GetComponent<platform::Rigidbody>()) body->SetRotation(turned);
  Run(1);
  EXPECT_FALSE(berth->lit());
}

TEST_F(BerthWinTest, TheFirstLevelShowsItsGoalUntilThePlayerFirstSteers) {
  EXPECT_FALSE(Shown(hints()->goalHint)) << "not over the menu";
  Start();
  Run(2);
  EXPECT_TRUE(Shown(hints()->goalHint));
  // A drag on the joystick area.
  input.Press(next(), {270, 300}).Move(next() + 2, {270, 420});
  // Holds the finger at one point, 120 pixels above where it went down, until the release on frame
  // 20. The whole gesture is queued before any of it runs, and the 25 frames after it play it to
  // the end.
  for (int f = 3; f < 20; ++f) input.Move(next() + f, {270, 420});
  input.Release(next() + 20, {270, 420});
  Run(25);
  EXPECT_FALSE(Shown(hints()->goalHint));
  RunSeconds(1);
  EXPECT_FALSE(Shown(hints()->goalHint)) << "gone for the rest of the level";
}

/// A finish where the player parks by hand.
class ManualParkingTest : public GameScreenTest {
 protected:
  std::string fixture() const override { return "manual"; }
};

TEST_F(ManualParkingTest, OnceTheShipStopsAtTheFinishTheHintAsksForTheBerthWhichLightsAsItParks) {
  Start();
  Ship* s = ship();
  // Waits for the ship to stop at the finish under its own way, for 30 s at the most. The next
  // assertion tells arrival from running out of frames.
  for (int f = 0; f < 1500 && !s->parkingHandler->parking; ++f) engine->Frame();
  ASSERT_TRUE(s->parkingHandler->parking);
  Run(2);
  EXPECT_TRUE(Shown(hints()->parkingHint));
  BerthView* berth = engine->FindObjectOfType<BerthView>();
  ASSERT_NE(berth, nullptr);
  EXPECT_FALSE(berth->lit()) << "stopped at the edge, 2 m off the berth's line";
  // A second more than the stuck limit passes with the ship standing still, long enough for the
  // offer to appear if waiting counted as a stall.
  RunSeconds(StuckWatch::kStuckSeconds + 1);
  EXPECT_FALSE(Shown(hints()->stuckOffer)) << "waiting to be parked is not being stuck";
  // Pushed into place (as the tug would), it is within tolerance: lit, then it glides in.
  FinishArea* finish = engine->FindObjectOfType<FinishArea>();
  glm::vec3 p = finish->GetParkingPosition();
  // The ship keeps its own height, so the push moves it only across the water.
  p.y = s->transform().position().y;
  s->GetComponent<platform::Rigidbody>()->SetPosition(p);
  s->GetComponent<platform::Rigidbody>()->SetRotation(finish->GetParkingRotation());
  Run(3);
  EXPECT_TRUE(berth->lit());
  EXPECT_FALSE(Shown(hints()->parkingHint));
  // The glide into the berth has 200 frames, 4 s, to end in a win.
  for (int f = 0; f < 200 && levels().state() == State::playing; ++f) engine->Frame();
  EXPECT_EQ(levels().state(), State::win);
}

}  // namespace
