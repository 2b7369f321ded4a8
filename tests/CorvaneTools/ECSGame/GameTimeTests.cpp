/*
 * Checks how game time flows: speed, hard and eased pauses, time spent away, and the durable
 * processes that consume that time. Tests pick their controllers through the static
 * `TestRoot::declare` and then call `MakeRoot`, so the assignment has to come first. Time is
 * driven by hand: `engine->Frame()` advances real time for the pause routines, `UpdateManual` runs
 * a root loop, and `utc` moves the wall clock. The wall time that the loops do not account for is
 * what reaches `ApplyOfflineTime`. The pause state is static on `GameTime`, so it is shared by
 * whatever pauses the clock.
 */
#include <gmock/gmock.h>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/SoftPause.h"
#include "RootFixture.h"
#include "platform/core/Log.h"

namespace testing_root {
namespace {

// One recorded call of `ApplyOfflineTime`, kept in call order so that tests can check both the
// length and the reason of an absence.
struct OfflineCall {
  float seconds;
  OfflineType type;
};

struct TestGameTime : GameTimeController {
  std::vector<OfflineCall> calls;
  // Records the call and does nothing else. Durable processes still gain offline time in the tests
  // below, so their progress does not come through this method.
  void ApplyOfflineTime(float seconds, OfflineType type) override { calls.push_back({seconds, type}); }
};

// Each controller is registered together with the base type it stands for, so code that asks for
// the base gets the test's class.
void DeclareTimeControllers(ControllerList& l) {
  l.Add<DurableProcessSystem, AbstractDurableProcessSystem<DurableProcess>>();
  l.Add<TestGameTime, GameTimeController>();
}

class GameTimeTest : public RootFixture {};

TEST_F(GameTimeTest, SpeedWithPause) {
  TestRoot::declare = DeclareTimeControllers;
  TestRoot* root = MakeRoot();
  CorvaneTools::devtools::DebugSettings::instance().SetTimeSpeed(4);
  // The two speeds multiply: 4 from the debug settings times 0.5 from the root gives 2.
  root->SetTimeSpeed(0.5f);
  EXPECT_FLOAT_EQ(GameTime::GetSpeedWithPause(false), 2.0f);
  EXPECT_EQ(GameTime::GetSpeedWithPause(true), 0.0f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 2.0f);  // setting a speed re-applies it
  GameTime::Pause();
  EXPECT_TRUE(GameTime::paused());
  // The new speed is stored while paused and shows up after `Unpause` as 3 * 4 = 12.
  root->SetTimeSpeed(3);
  EXPECT_EQ(engine->timeScale(), 0.0f);  // the pause holds through a speed change
  GameTime::Unpause();
  EXPECT_FLOAT_EQ(engine->timeScale(), 12.0f);
}

TEST_F(GameTimeTest, SoftPauseEasesOverRealTime) {
  // A frame length of 50 ms makes the easing curve predictable. The engine is replaced before
  // `MakeRoot` so that the root is made with the new one in place.
  engine = std::make_unique<platform::Engine>(platform::EngineDef{0.05, nullptr, &utc});
  TestRoot::declare = DeclareTimeControllers;
  MakeRoot();
  engine->RunRoutine(GameTime::PauseSoft(0.5f));
  EXPECT_TRUE(GameTime::IsChangingSoft);
  std::vector<float> scales;
  // The limit of 30 frames ends the loop even if the soft change does not finish; the size check
  // below would then fail.
  for (int i = 0; i < 30 && GameTime::IsChangingSoft; ++i) {
    engine->Frame();
    scales.push_back(engine->timeScale());
  }
  // Frames of 50 ms real time: the sixth end of frame has 0.25 s behind it, t = 0.5, scale 0.5.
  ASSERT_GT(scales.size(), 6u);
  // The third end of frame has 0.10 s behind it, so t = 0.1 / 0.5 = 0.2. The smoothstep t * t * (3
  // - 2t) gives 0.104 and the scale is 0.896.
  EXPECT_NEAR(scales[2], 1.0f - (0.2f * 0.2f * (3 - 2 * 0.2f)), 1e-5f);
  EXPECT_NEAR(scales[5], 0.5f, 1e-5f);
  EXPECT_FALSE(GameTime::IsChangingSoft);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  // The first recorded frame has no time behind it, so reaching 0.5 s takes ten more frames of 50
  // ms: eleven in all.
  EXPECT_EQ(scales.size(), 11u);

  // Already paused: completes at once.
  auto again = engine->RunRoutine(GameTime::PauseSoft(0.5f));
  EXPECT_FALSE(again.IsRunning());
  EXPECT_FALSE(GameTime::IsChangingSoft);
}

// A hard `SetPause` in the middle of an ease is reported as an error and does not redirect the
// ease.
TEST_F(GameTimeTest, HardPauseDuringSoftChangeLogsError) {
  TestRoot::declare = DeclareTimeControllers;
  MakeRoot();
  std::vector<std::string> errors;
  auto token = platform::Log::messageReceived().Subscribe([&](const std::string& m, const std::string&, platform::LogType t) {
    if (t == platform::LogType::Error) errors.push_back(m);
  });
  engine->RunRoutine(GameTime::PauseSoft(0.5f));
  GameTime::SetPause(false);
  // The handler holds a reference to the local `errors`, so it has to be removed before that
  // vector goes out of scope.
  platform::Log::messageReceived().Unsubscribe(token);
  EXPECT_THAT(errors, ::testing::ElementsAre("pause set to False while pause was changing soft"));
  // 40 frames are 2 s, well past the 0.5 s ease.
  for (int i = 0; i < 40; ++i) engine->Frame();
  EXPECT_EQ(engine->timeScale(), 0.0f);  // the soft change ends at its own target
}

TEST_F(GameTimeTest, FirstLaunchThenOfflineIntervals) {
  TestRoot::declare = DeclareTimeControllers;
  TestRoot* root = MakeRoot();
  auto* gt = root->Get<TestGameTime>();
  // Making a fresh world already reports one interval, of zero length, so later calls are counted
  // from 1.
  ASSERT_EQ(gt->calls.size(), 1u);
  EXPECT_EQ(gt->calls[0].type, OfflineType::FirstLaunch);
  EXPECT_EQ(gt->calls[0].seconds, 0.0f);

  // Running: half a second of wall time between loops is not offline; five seconds are.
  utc.AdvanceSeconds(0.5);
  root->UpdateManual(0.5f);
  EXPECT_EQ(gt->calls.size(), 1u);
  // The loop itself accounts for 0.5 s of these 5.5 s, which leaves 5 s offline. The two loops of
  // 0.5 s add up to the 1 s of online time checked below.
  utc.AdvanceSeconds(5.5);
  root->UpdateManual(0.5f);
  ASSERT_EQ(gt->calls.size(), 2u);
  EXPECT_EQ(gt->calls[1].type, OfflineType::AppOutOfFocus);
  EXPECT_NEAR(gt->calls[1].seconds, 5.0f, 1e-3f);
  EXPECT_NEAR(gt->totalOnlineTime(), 1.0f, 1e-6f);
  EXPECT_NEAR(gt->totalOfflineTime(), 5.0f, 1e-3f);
}

TEST_F(GameTimeTest, ClosingForAnHourGivesOneAppClosedInterval) {
  TestRoot::declare = DeclareTimeControllers;
  TestRoot* root = MakeRoot();
  const int64_t closedAt = utc.UtcNowTicks();
  utc.AdvanceSeconds(3600);
  // The world as a load brings it back: the old timestamp and two processes.
  Entity ticking, still;
  // `InitWorld` runs the callback to fill the world, standing in for a load. The timestamp in
  // `GameTimeData` is an hour old by now, because the clock was moved after it was read.
  root->InitWorld([&] {
    ECSUtils::CreateEntity(GameTimeData{closedAt, 100, 0});
    DurableProcess p = DurableProcess::Create(100000, 0, true);
    // At speed 2 the hour away counts as 7200 s, still far below the duration of 100000, so the
    // process does not finish on the way.
    p.SetSpeed(2);
    ticking = ECSUtils::CreateEntity(p);
    still = ECSUtils::CreateEntity(DurableProcess::Create(100000, 0, false));
  });
  auto* gt = root->Get<TestGameTime>();
  ASSERT_FALSE(gt->calls.empty());
  EXPECT_EQ(gt->calls.back().type, OfflineType::AppClosed);
  EXPECT_NEAR(gt->calls.back().seconds, 3600.0f, 0.01f);
  EXPECT_NEAR(ECSUtils::GetComponentData<DurableProcess>(ticking).elapsed, 7200.0f, 0.02f);
  EXPECT_EQ(ECSUtils::GetComponentData<DurableProcess>(still).elapsed, 0.0f);
}

// Loaded timestamps may hold any 64-bit value. Subtracting them from the present must neither
// overflow nor yield a negative absence, which would pull processes back.
TEST_F(GameTimeTest, ExtremeLoadedTimestampsNeverSendTimeBackwards) {
  TestRoot::declare = DeclareTimeControllers;
  TestRoot* root = MakeRoot();
  const int64_t now = utc.UtcNowTicks();
  struct Case {
    // The bounds are in seconds at 10,000,000 ticks a second. For INT64_MIN the difference
    // saturates at about 9.22e18 ticks, or 9.22e11 s; for -2 it is practically the clock's own
    // tick count.
    const char* name;
    int64_t lastOnline;
    float atLeast, atMost;
  };
  // A difference that does not fit saturates; a last update in the future is no time away.
  for (const Case& c : {Case{"far past", INT64_MIN, 9.2e11f, 9.3e11f}, Case{"just past -1", -2, 6.3e10f, 6.5e10f},
                        Case{"an hour ahead", now + 36'000'000'000, 0, 0}, Case{"latest", INT64_MAX, 0, 0}}) {
    SCOPED_TRACE(c.name);
    Entity ticking;
    root->InitWorld([&] {
      ECSUtils::CreateEntity(GameTimeData{c.lastOnline, 0, 0});
      // The duration of 1e12 s is longer than the largest saturated absence, so the process cannot
      // finish. It starts at 5 s, which makes any step backwards visible.
      ticking = ECSUtils::CreateEntity(DurableProcess::Create(1e12f, 5, true));
    });
    auto* gt = root->Get<TestGameTime>();
    ASSERT_FALSE(gt->calls.empty());
    EXPECT_EQ(gt->calls.back().type, OfflineType::AppClosed);
    EXPECT_GE(gt->calls.back().seconds, c.atLeast);
    EXPECT_LE(gt->calls.back().seconds, c.atMost);
    EXPECT_GE(ECSUtils::GetComponentData<DurableProcess>(ticking).elapsed, 5.0f);
    EXPECT_GE(gt->totalOfflineTime(), 0.0f);
  }
}

// Counts the finish callbacks, to tell a process that finishes once from one that reports again on
// later updates.
struct FinishCounter : AbstractDurableProcessSystem<DurableProcess> {
  int finished = 0;
  void OnFinished(Entity, DurableProcess) override { ++finished; }
};

TEST_F(GameTimeTest, ProcessFinishesOnce) {
  TestRoot::declare = [](ControllerList& l) { l.Add<FinishCounter, AbstractDurableProcessSystem<DurableProcess>>(); };
  TestRoot* root = MakeRoot();
  auto* sys = root->Get<FinishCounter>();
  Entity e = ECSUtils::CreateEntity(DurableProcess::Create(10, 9));
  // The third field marks this process as paused, so the updates must leave its elapsed time at 0.
  Entity paused = ECSUtils::CreateEntity(DurableProcess{0, 10, true, 0, false});
  sys->Update(2, false);
  // 9 + 2 = 11 passes the duration of 10 and is not clamped. The second update leaves it at 11, so
  // a finished process is no longer advanced.
  EXPECT_FLOAT_EQ(ECSUtils::GetComponentData<DurableProcess>(e).elapsed, 11.0f);
  EXPECT_EQ(sys->finished, 1);
  sys->Update(2, false);
  EXPECT_FLOAT_EQ(ECSUtils::GetComponentData<DurableProcess>(e).elapsed, 11.0f);
  EXPECT_EQ(sys->finished, 1);
  EXPECT_EQ(ECSUtils::GetComponentData<DurableProcess>(paused).elapsed, 0.0f);
}

TEST(DurableProcessUtilsTest, SplitTable) {
  // The 40 frames share 4 s in proportion: 1, 1 and 2 s. At half progress, 2 s have passed, so the
  // first two parts are complete and the third has just begun.
  const std::vector<int> frames{10, 10, 20};
  DurableProcess p = DurableProcess::Create(4);
  p.SetProgress(0.5f);
  struct Case {
    int ind;
    float duration;
    float progress;
  };
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 2, 0}}) {
    DurableProcess part = DurableProcessUtils::Split(p, c.ind, frames);
    EXPECT_FLOAT_EQ(part.duration, c.duration) << c.ind;
    EXPECT_FLOAT_EQ(part.progress(), c.progress) << c.ind;
  }
  // Joining turns frame counts into seconds at 30 frames a second.
  EXPECT_FLOAT_EQ(DurableProcessUtils::Join(frames).duration, 40.0f / 30.0f);
  // Four loops of 10 s last 2.5 s each. After 7 s two loops are complete, which takes 5 s and
  // leaves 2 s in the third.
  DurableProcess loops = DurableProcessUtils::SplitLoops(DurableProcess::Create(10, 7), 4);
  EXPECT_FLOAT_EQ(loops.duration, 2.5f);
  EXPECT_FLOAT_EQ(loops.elapsed, 2.0f);
  EXPECT_FLOAT_EQ(DurableProcessUtils::SpeedUp(DurableProcess::Create(1), 3).speed(), 3.0f);
  EXPECT_FLOAT_EQ(DurableProcess{}.speed(), 1.0f);  // zero-filled runs at speed 1
  EXPECT_FLOAT_EQ(DurableProcessUtils::Add(DurableProcess::Create(2), DurableProcess::Create(3)).duration, 5.0f);
}

}  // namespace
}  // namespace testing_root

namespace testing_root {
namespace {

using CorvaneTools::ECSGame::SoftPause;

// Runs `SoftPause` on a 50 ms engine with a root in place. An ease of 0.25 s therefore spans about
// five frames, which is what the frame counts in these tests are chosen around.
class SoftPauseTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.05, nullptr, &utc});
    TestRoot::declare = DeclareTimeControllers;
    MakeRoot();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame();
  }
};

TEST_F(SoftPauseTest, EasesTheClockToAStopAndBackAndTakesAgainWhileEasingBack) {
  SoftPause pause(0.25f);
  pause.Take();
  EXPECT_TRUE(pause.holding());
  // Two frames fall inside the ease, so the scale lies strictly between running and stopped; the
  // ten frames that follow carry it past the end.
  Run(2);
  EXPECT_GT(engine->timeScale(), 0.0f) << "eased, not cut";
  EXPECT_LT(engine->timeScale(), 1.0f);
  Run(10);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  pause.Give();
  Run(2);
  EXPECT_GT(engine->timeScale(), 0.0f);
  pause.Take();  // before the clock is back: it stops again
  // Twenty frames are 1 s, enough for the rest of the interrupted ease back and a whole new ease
  // to a stop.
  Run(20);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  EXPECT_TRUE(pause.holding());
  pause.Give();
  Run(20);
  EXPECT_EQ(engine->timeScale(), 1.0f);
  EXPECT_FALSE(pause.holding());
  EXPECT_FALSE(GameTime::IsChangingSoft);
}

TEST_F(SoftPauseTest, NeverLiftsAPauseSomeoneElseHolds) {
  // Already paused (an ad, the developer panel): taking and giving leave the clock stopped.
  GameTime::Pause();
  SoftPause pause;
  pause.Take();
  // The clock was already stopped, so this object did not stop it and has nothing to give back.
  EXPECT_FALSE(pause.holding());
  Run(10);
  pause.Give();
  Run(10);
  EXPECT_EQ(engine->timeScale(), 0.0f);
  GameTime::Unpause();

  // Set going by someone else while taken, then paused by them: giving back does not lift theirs.
  pause.Take();
  Run(10);
  ASSERT_EQ(engine->timeScale(), 0.0f);
  GameTime::Unpause();
  Run(1);
  GameTime::Pause();
  // The clock stands still just as it did after `Take`, but this stop belongs to someone else.
  // `Give` must tell the two apart, so the scale alone is not enough to decide.
  pause.Give();
  Run(10);
  EXPECT_EQ(engine->timeScale(), 0.0f);
}

TEST_F(SoftPauseTest, AnOwnerGoneBeforeTheEaseEndsStillGivesTheClockBack) {
  {
    // The inner scope destroys the owner two frames into its ease, without a call to `Give`. The
    // ease and the return to full speed must then complete without that object.
    SoftPause pause(0.25f);
    pause.Take();
    Run(2);
  }
  Run(20);
  EXPECT_EQ(engine->timeScale(), 1.0f);
  EXPECT_FALSE(GameTime::IsChangingSoft);
}

TEST_F(SoftPauseTest, ASoftChangeCutOffWithItsEngineLeavesNoChangeBehind) {
  engine->RunRoutine(GameTime::PauseSoft(0.5f));
  Run(2);
  ASSERT_TRUE(GameTime::IsChangingSoft);
  // Destroying the engine cuts the routine off before its last step. The flag is static and
  // outlives the engine, so it has to be cleared on this path too, or the next engine would start
  // with a change that no routine will finish.
  engine.reset();
  EXPECT_FALSE(GameTime::IsChangingSoft);
}

}  // namespace
}  // namespace testing_root
