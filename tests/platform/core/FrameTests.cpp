/*
 * Checks the engine's frame loop from the outside: tracing components and fake backends append to
 * one shared trace or bump counters, the test runs frames, and the result is compared with exact
 * expectations. The first group covers the order of phases, the sorting of components and the
 * skipping of hooks a type never overrides. The second covers time, from fixed steps and clocks to
 * exceptions and quitting, with injected deltas so that no result depends on real speed. The last
 * test checks which engine is current when several are alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;
using Trace = std::vector<std::string>;

namespace {

// One object stands in for all three backends, so input, physics and render calls land in the same
// trace as the component hooks and their relative order can be compared.
struct TraceBackends : IInputBackend, IPhysicsBackend, IRenderBackend {
  explicit TraceBackends(Trace& t) : trace(&t) {}
  void PollEvents(Engine&) override { trace->push_back("input"); }
  // The step length is compared exactly: a fixed step must receive 0.02f itself, never the frame's
  // delta or a remainder. Any other value changes the text and fails the trace comparison.
  void Step(float dt) override { trace->push_back(dt == 0.02f ? "physics.step" : "physics.step(bad dt)"); }
  void DispatchCallbacks() override { trace->push_back("physics.callbacks"); }
  void Render(Engine&) override { trace->push_back("render"); }
  void Present(Engine&) override { trace->push_back("present"); }
  Trace* trace;
};

/// Starts, in Start, a routine that notes each of its resumes; destroys a victim in its second LateUpdate.
class Conductor : public Tracer {
 public:
  Conductor(Trace& trace, SceneObject* victim) : Tracer(trace, "a"), victim_(victim) {}
  void Start() override {
    Tracer::Start();
    // The routine runs at once up to its first co_await, which is why "a.routine.started" comes
    // directly after "a.Start" and before "b.Start".
    StartRoutine(Run());
  }
  void LateUpdate() override {
    Tracer::LateUpdate();
    // Both requests are made in the middle of the phase but take effect later. The victim's own
    // LateUpdate still runs in that frame, and the destroy and the scene change follow only after
    // rendering and the end-of-frame resumes.
    if (++lateUpdates_ == 2) {
      SceneObject::Destroy(victim_);
      sceneObject().engine().LoadScene(0);
    }
  }

 private:
  // The two kinds of wait resume at different points: WaitForEndOfFrame between render and
  // present, NextFrame in the following frame between Update and LateUpdate. Awaiting them
  // alternately puts one resume in the first frame and two in the second.
  Routine Run() {
    Note("routine.started");
    co_await WaitForEndOfFrame{};
    Note("routine.endOfFrame");
    co_await NextFrame{};
    Note("routine.nextFrame");
    co_await WaitForEndOfFrame{};
    Note("routine.endOfFrame");
  }
  SceneObject* victim_;
  int lateUpdates_ = 0;
};

TEST(FrameOrder, PhasesRunInTheDocumentedOrderAndComponentsInCreationOrder) {
  Trace trace;
  Engine engine(FixedDelta(0.035));  // 0.035 then 0.05 accumulated: one fixed step, then two
  TraceBackends backends(trace);
  engine.SetInputBackend(&backends);
  engine.SetPhysicsBackend(&backends);
  engine.SetRenderBackend(&backends);
  engine.RegisterScene(0, "next", [&](Engine&) { trace.push_back("scene.built"); });
  engine.sceneLoaded().Subscribe([&](int index) { trace.push_back("sceneLoaded " + std::to_string(index)); });
  // The victim object is made first but gets its component last. The expected trace has "a" before
  // "b", so order follows the creation of components, not of the objects that hold them.
  SceneObject* victim = engine.CreateObject("victim");
  engine.CreateObject("a")->AddComponent<Conductor>(trace, victim);
  victim->AddComponent<Tracer>(trace, "b");
  // Drops the Awake and OnEnable entries that adding the components has already produced, so the
  // trace holds only what the frames do.
  trace.clear();

  engine.Frame();
  EXPECT_EQ(trace, (Trace{"input", "a.Start", "a.routine.started", "b.Start", "a.FixedUpdate", "b.FixedUpdate",
                          "physics.step", "physics.callbacks", "a.Update", "b.Update", "a.LateUpdate",
                          "b.LateUpdate", "render", "a.routine.endOfFrame", "present"}));
  trace.clear();
  // 0.015 s is left from the first frame, and 0.015 + 0.035 = 0.05 gives two fixed steps. Each
  // step runs the whole group of FixedUpdate calls, physics step and callbacks before the next one
  // starts.
  engine.Frame();
  EXPECT_EQ(trace, (Trace{"input", "a.FixedUpdate", "b.FixedUpdate", "physics.step", "physics.callbacks",
                          "a.FixedUpdate", "b.FixedUpdate", "physics.step", "physics.callbacks", "a.Update",
                          "b.Update", "a.routine.nextFrame", "a.LateUpdate", "b.LateUpdate", "render",
                          "a.routine.endOfFrame", "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy",
                          "scene.built", "sceneLoaded 0", "present"}));
}

/// Notes its late steps; in the next one it changes the orders it was given, in turn.
struct Late : Tracer {
  // The order is set in the constructor, so it already holds when the component takes part in its
  // first phase.
  Late(Trace& trace, std::string name, int order) : Tracer(trace, std::move(name)) { SetExecutionOrder(order); }
  void LateUpdate() override {
    Tracer::LateUpdate();
    // The exchange empties the list while the loop walks the old contents, so each change is
    // applied once and later frames leave the orders alone.
    for (auto [target, order] : std::exchange(reorders, {})) target->SetExecutionOrder(order);
  }
  std::vector<std::pair<Component*, int>> reorders;
};

TEST(FrameOrder, ExecutionOrderSortsEveryPhaseStablyAndChangesFromTheNextPhase) {
  Trace trace;
  Engine engine(FixedDelta(0.02));
  SceneObject* o = engine.CreateObject("o");
  auto* camera = o->AddComponent<Late>(trace, "camera", 100);  // made first, runs last
  auto* early = o->AddComponent<Late>(trace, "early", -5);
  auto* a = o->AddComponent<Late>(trace, "a", 0);
  auto* windows = o->AddComponent<Late>(trace, "windows", 100);  // same order as the camera: creation order
  auto* b = o->AddComponent<Late>(trace, "b", 0);
  trace.clear();
  engine.Frame();
  // Picks the entries of one hook and strips the suffix, so "a.LateUpdate" gives "a". The dot is
  // part of the match: without it, asking for "Update" would also pick up "LateUpdate" and
  // "FixedUpdate".
  auto phase = [&](const std::string& hook) {
    Trace out;
    for (auto& t : trace)
      if (t.size() > hook.size() && t.ends_with("." + hook)) out.push_back(t.substr(0, t.size() - hook.size() - 1));
    return out;
  };
  // Sorted by order -5, 0, 0, 100, 100. Within equal orders the one created first stays first, so
  // "a" precedes "b" and "camera" precedes "windows".
  const Trace expected{"early", "a", "b", "camera", "windows"};
  EXPECT_EQ(phase("Start"), expected);
  EXPECT_EQ(phase("FixedUpdate"), expected);
  EXPECT_EQ(phase("Update"), expected);
  EXPECT_EQ(phase("LateUpdate"), expected);

  // Changes made inside a phase wait for its end, so nobody runs twice or is skipped in it; a
  // change undone in the same phase leaves the order as it was.
  a->reorders = {{early, 200}};
  // "early" runs before "a", so its changes come first. Moving "b" to -10 puts it ahead of
  // components that have already run, and sending "early" to 200 puts it behind those still to
  // come: applied at once, the first could skip "b" and the second could run "early" twice.
  early->reorders = {{b, -10}, {windows, 50}, {windows, 100}};
  trace.clear();
  engine.Frame();
  EXPECT_EQ(phase("LateUpdate"), expected);
  trace.clear();
  engine.Frame();
  // The new orders are b -10, a 0, camera 100, windows 100, early 200. "windows" went to 50 and
  // back to 100, and still sorts after "camera" because ties go by creation, not by the time of
  // the last change.
  EXPECT_EQ(phase("LateUpdate"), (Trace{"b", "a", "camera", "windows", "early"}));

  // A destroyed ordered component leaves the order; one added later joins it.
  SceneObject::Destroy(camera);
  o->AddComponent<Late>(trace, "last", 100);
  o->AddComponent<Late>(trace, "c", 0);
  trace.clear();
  engine.Frame();
  EXPECT_EQ(phase("LateUpdate"), (Trace{"b", "a", "c", "windows", "last", "early"}));
  // With "camera" destroyed, "early" is the oldest one left, though it now runs last.
  EXPECT_EQ(engine.FindObjectOfType<Late>(), early) << "lookups keep creation order";
}

// Hook declarations at different depths, for the frame loop's skipping of the empty defaults.
struct Counts {
  int fixed = 0, update = 0, late = 0;
};
// Overrides nothing, so its hook mask is zero and the per-frame phases have no reason to visit it.
class Quiet : public Component {};
class Updater : public Component {
 public:
  explicit Updater(Counts& c) : counts(&c) {}
  void Update() override { ++counts->update; }
  Counts* counts;
};
// Overrides nothing itself; its Update comes from its base. A check that looked only at the most
// derived class would miss it.
class InheritsUpdate : public Updater {
 public:
  using Updater::Updater;
};
class AddsLateAndFixed : public InheritsUpdate {
 public:
  using InheritsUpdate::InheritsUpdate;
  void LateUpdate() override { ++counts->late; }
  void FixedUpdate() override { ++counts->fixed; }
};
// Its override calls the empty default. It must still count as having the hook, since what matters
// is that an override exists, not whether the base version is reached.
class ChainsToTheDefault : public Component {
 public:
  explicit ChainsToTheDefault(Counts& c) : counts(&c) {}
  void Update() override {
    Component::Update();
    ++counts->update;
  }
  Counts* counts;
};

TEST(FrameOrder, OnlyTheHooksATypeDeclaresAnywhereBelowComponentAreCalledAndAllOfThoseAre) {
  // The masks are worked out from the types at compile time, so a wrong one stops the build before
  // the run-time counts below are tried.
  static_assert(Component::HooksOf<Quiet>() == 0);
  static_assert(Component::HooksOf<Updater>() == Component::kUpdateHook);
  static_assert(Component::HooksOf<InheritsUpdate>() == Component::kUpdateHook);
  static_assert(Component::HooksOf<AddsLateAndFixed>() == Component::kAllHooks);
  static_assert(Component::HooksOf<ChainsToTheDefault>() == Component::kUpdateHook);
  Engine engine(FixedDelta(0.02));
  SceneObject* o = engine.CreateObject("o");
  Counts inherits, adds, chains;
  o->AddComponent<Quiet>();
  o->AddComponent<InheritsUpdate>(inherits);
  o->AddComponent<AddsLateAndFixed>(adds);
  o->AddComponent<ChainsToTheDefault>(chains);
  // Each frame adds exactly one fixed step of 0.02 s, so three frames must give a count of three
  // for FixedUpdate as well.
  for (int i = 0; i < 3; ++i) engine.Frame();
  EXPECT_EQ(inherits.update, 3);
  EXPECT_EQ(adds.update, 3);
  EXPECT_EQ(adds.late, 3);
  EXPECT_EQ(adds.fixed, 3);
  EXPECT_EQ(chains.update, 3);
}

class StartsQuietly : public Component {
 public:
  explicit StartsQuietly(int& s) : starts(&s) {}
  void Start() override { ++*starts; }
  int* starts;
};

// The phases skip components by the hooks kept beside the component list: a type with no
// per-frame hook still starts, and the hooks stay with their components when destroyed ones
// leave the list.
TEST(FrameOrder, HooksFollowTheirComponentsAsTheListLosesDestroyedOnes) {
  Engine engine(FixedDelta(0.02));
  SceneObject* o = engine.CreateObject("o");
  int starts = 0;
  Counts first, doomed, last, later;
  o->AddComponent<Updater>(first);
  o->AddComponent<StartsQuietly>(starts);
  // The victim sits in the middle, so removing it shifts the components behind it. If the hooks
  // did not shift too, the last component would be paired with the empty hooks of the Quiet one
  // before it and its counts would stop rising.
  auto* victim = o->AddComponent<Updater>(doomed);
  o->AddComponent<Quiet>();
  o->AddComponent<AddsLateAndFixed>(last);
  engine.Frame();
  EXPECT_EQ(starts, 1);
  SceneObject::Destroy(victim);
  engine.Frame();
  // The count is read after the frame that follows the destroy, so the test demands only that no
  // update comes later and leaves open what happens in that frame.
  const int doomedUpdates = doomed.update;
  o->AddComponent<Updater>(later);
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(first.update, 4);
  EXPECT_EQ(doomed.update, doomedUpdates);
  EXPECT_EQ(last.update, 4);
  EXPECT_EQ(last.late, 4);
  EXPECT_EQ(last.fixed, 4);
  // Added after the second of four frames, so it sees two.
  EXPECT_EQ(later.update, 2);
}

TEST(FrameTime, FixedStepsFollowTheAccumulatedScaledTime) {
  struct Case {
    double frameDelta;
    float timeScale;
    // Time left over carries into the next frame. At 0.05 s, two steps of 0.02 leave 0.01, then
    // 0.06 gives three and leaves nothing. At half scale the sums are 0.025, 0.03, 0.035 and 0.04,
    // hence 1, 1, 1, 2. The 2 s row gives 33 steps over two frames, which puts the cap between
    // 0.33 and 0.34 s.
    std::vector<int> stepsPerFrame;
  };
  const Case cases[] = {
      {0.05, 1.0f, {2, 3, 2, 3, 2, 3}},
      {0.012, 1.0f, {0, 1, 0, 1}},
      {0.05, 0.5f, {1, 1, 1, 2}},
      {0.05, 0.0f, {0, 0, 0}},
      {0.1, 2.0f, {10, 10}},
      {2.0, 1.0f, {16, 17}},  // a long frame is capped at maximumDeltaTime
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frameDelta << " s, time scale " << c.timeScale);
    // A fresh engine for each row, so no leftover time from the previous row can shift the step
    // counts.
    Engine engine(FixedDelta(c.frameDelta));
    struct Counter : Component {
      int steps = 0;
      void FixedUpdate() override { ++steps; }
    };
    auto* counter = engine.CreateObject("o")->AddComponent<Counter>();
    engine.SetTimeScale(c.timeScale);
    std::vector<int> steps;
    for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
      // Only the counter is reset between frames; the engine keeps its accumulated time, which is
      // what makes the counts alternate.
      counter->steps = 0;
      engine.Frame();
      steps.push_back(counter->steps);
    }
    EXPECT_EQ(steps, c.stepsPerFrame);
  }
}

TEST(FrameTime, ClocksAdvanceScaledCappedAndUnscaled) {
  Engine engine(FixedDelta(0.05));
  EXPECT_EQ(engine.frameCount(), 0);
  engine.Frame();
  EXPECT_EQ(engine.frameCount(), 1);
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine.unscaledDeltaTime(), 0.05f);

  engine.SetTimeScale(0);
  // Frames are still counted and unscaled time still runs at scale zero; only the scaled delta and
  // the scaled clock stop.
  engine.Frame();
  EXPECT_EQ(engine.deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(engine.unscaledDeltaTime(), 0.05f);
  EXPECT_NEAR(engine.time(), 0.05, 1e-6) << "a paused game's time stands still";
  EXPECT_NEAR(engine.unscaledTime(), 0.10, 1e-6);
  EXPECT_NEAR(engine.realtimeSinceStartup(), 0.10, 1e-6);

  // A negative scale is clamped to zero, so scaled time cannot run backwards.
  engine.SetTimeScale(-3);
  EXPECT_EQ(engine.timeScale(), 0.0f);
  engine.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(engine.timeScale(), 0.0f) << "a bad scale must not poison the clocks";

  // The cap applies after scaling: 0.05 s is well under it, but 0.05 * 100 = 5 s is not, so the
  // delta comes out as the maximum.
  engine.SetTimeScale(100);
  engine.Frame();
  EXPECT_FLOAT_EQ(engine.deltaTime(), engine.maximumDeltaTime());
  engine.SetMaximumDeltaTime(0.1f);
  engine.Frame();
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.1f);
  // The static Time functions must report the same values as this engine, the only one alive here.
  // The count of four includes the paused frame.
  EXPECT_EQ(Time::frameCount(), 4);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
}

TEST(FrameTime, AnUnusableFixedDeltaTimeIsIgnored) {
  Engine engine(FixedDelta(0.05));
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* counter = engine.CreateObject("o")->AddComponent<Counter>();
  // Each of these is refused and the former step stays, so the exact comparison with 0.02f holds
  // after every attempt.
  for (float bad : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    engine.SetFixedDeltaTime(bad);
    EXPECT_EQ(engine.fixedDeltaTime(), 0.02f) << bad;
  }
  engine.Frame();
  EXPECT_EQ(counter->steps, 2);
  // The first frame took two steps of 0.02 and left 0.01. That remainder survives the change: 0.01
  // + 0.05 = 0.06 holds two steps of 0.025, which brings the count to four.
  engine.SetFixedDeltaTime(0.025f);
  engine.Frame();
  EXPECT_EQ(counter->steps, 4);
}

TEST(FrameTime, AnInjectedFrameClockDrivesTheDeltaAndClampsBackwardJumps) {
  ManualFrameClock clock;
  ManualUtcClock utc(kUnixEpochTicks);
  EngineDef def;
  def.frameClock = &clock;
  def.utcClock = &utc;
  Engine engine(def);
  clock.Advance(0.04);
  engine.Frame();
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.04f);
  // Puts the clock behind the last frame's reading. The negative difference becomes a delta of
  // zero instead of running time backwards.
  clock.Set(0.01);
  engine.Frame();
  EXPECT_EQ(engine.deltaTime(), 0.0f);
  // Calendar time comes from its own clock and is read on request: it moves by two seconds with no
  // frame run in between.
  utc.AdvanceSeconds(2);
  EXPECT_EQ(engine.UtcNowTicks(), kUnixEpochTicks + 2 * kTicksPerSecond);
}

TEST(FrameTime, ExceptionInAHookIsLoggedAndEndsOnlyThatCall) {
  LogCapture log;
  Trace trace;
  // Two frames add up to 0.01 s, less than one fixed step, so no FixedUpdate entries appear in the
  // trace.
  Engine engine(FixedDelta(0.005));
  struct Faulty : Tracer {
    using Tracer::Tracer;
    void Update() override {
      // Noted before the throw, so the trace proves the hook was entered. The same component still
      // gets its LateUpdate and next frame's Update: a throw does not disable it.
      Tracer::Update();
      throw std::runtime_error("update broke");
    }
  };
  engine.CreateObject("faulty")->AddComponent<Faulty>(trace, "faulty");
  engine.CreateObject("fine")->AddComponent<Tracer>(trace, "fine");
  trace.clear();
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(trace, (Trace{"faulty.Start", "fine.Start", "faulty.Update", "fine.Update", "faulty.LateUpdate",
                          "fine.LateUpdate", "faulty.Update", "fine.Update", "faulty.LateUpdate",
                          "fine.LateUpdate"}));
  EXPECT_EQ(log.Count(LogType::Exception), 2u);
  const auto* m = log.Find({"update broke"}, LogType::Exception);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->stack.empty());
}

TEST(FrameTime, QuitCallsOnApplicationQuitThenTearsDown) {
  Trace trace;
  Engine engine(FixedDelta());
  struct Quitter : Tracer {
    using Tracer::Tracer;
    // Does not call the base version, so no "q.Update" is expected below. The request does not cut
    // the frame short: LateUpdate still runs before the quit hook.
    void Update() override { sceneObject().engine().RequestQuit(); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "paused" : "resumed"); }
  };
  engine.CreateObject("q")->AddComponent<Quitter>(trace, "q");
  // Pausing reaches components immediately, without a frame, and even before their Start has run.
  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(false);
  EXPECT_EQ(trace, (Trace{"q.Awake", "q.OnEnable", "q.paused", "q.resumed"}));
  trace.clear();
  // The limit of 100 frames is never reached: the quit requested in the first Update ends the run
  // after one frame.
  engine.Run(100);
  EXPECT_EQ(engine.frameCount(), 1);
  EXPECT_EQ(trace, (Trace{"q.Start", "q.FixedUpdate", "q.FixedUpdate", "q.LateUpdate", "q.OnApplicationQuit",
                          "q.OnDisable", "q.OnDestroy"}));
  EXPECT_TRUE(engine.roots().empty());
  engine.Frame();
  EXPECT_EQ(engine.frameCount(), 1) << "no frames after quitting";
}

}  // namespace

// Engines may die in any order, so the current one has to be found among those still alive. If
// each engine merely restored its predecessor, the second would hand over to the first, which is
// already gone.
TEST(CurrentEngine, IsTheNewestLiveEngineWhateverOrderEnginesDieIn) {
  auto first = std::make_unique<Engine>(EngineDef{.fixedFrameDelta = 0.02});
  auto second = std::make_unique<Engine>(EngineDef{.fixedFrameDelta = 0.02});
  auto third = std::make_unique<Engine>(EngineDef{.fixedFrameDelta = 0.02});
  EXPECT_EQ(&Engine::Current(), third.get());

  // The older engines die first: the newest stays current, then the one left.
  first.reset();
  EXPECT_EQ(&Engine::Current(), third.get());
  third.reset();
  EXPECT_EQ(&Engine::Current(), second.get());
  second.reset();
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
  // The two lookups differ when no engine is left: one returns null, the other throws.
  EXPECT_THROW(Engine::Current(), std::logic_error);
}
