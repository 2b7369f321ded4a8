/*
 * Checks coroutine routines: in which frame each kind of wait resumes, how nested routines and
 * errors travel, and what stops a routine. A routine runs at once up to its first wait when
 * started, and the engine then resumes it from Frame, so expected counts include one step for the
 * start itself. A routine started on a component ends with that component or when its object
 * becomes inactive, while one started on the engine goes on. Handles stay usable after the end and
 * then report that nothing is running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/core/Engine.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;
using Trace = std::vector<std::string>;

namespace {

/// A component that only hosts routines.
struct Host : Component {};

struct WaitCase {
  const char* name;
  float timeScale;
  std::function<Routine(std::optional<long long>&, Engine&)> make;
  // Compared as a whole with the frame that was recorded, so an empty value matches only a routine
  // that never resumed.
  std::optional<long long> resumeFrame;  // none: still waiting after 20 frames
};

// Writes the frame number through a reference, so the caller's variable must outlive the wait.
Routine Scaled(double s, std::optional<long long>& at, Engine& e) {
  co_await WaitForSeconds{s};
  at = e.frameCount();
}
Routine Real(double s, std::optional<long long>& at, Engine& e) {
  co_await WaitForSecondsRealtime{s};
  at = e.frameCount();
}
Routine Next(std::optional<long long>& at, Engine& e) {
  co_await NextFrame{};
  at = e.frameCount();
}

// A wait of 0.18 s ends in the first frame whose clock has reached it. At normal speed frame 3 is
// at 0.15 and frame 4 at 0.20, so it resumes in 4. At half speed frame 7 is at 0.175 and frame 8
// at 0.20; at double speed frame 2 is already at 0.20. Real-time waits ignore the scale and resume
// in 4 regardless. A wait of zero still takes until the next frame.
TEST(Routines, EachWaitResumesInTheRightFrame) {
  // Frames are 0.05 s; the routines start before the first frame, at time 0.
  const WaitCase cases[] = {
      {"scaled", 1.0f, [](auto& at, Engine& e) { return Scaled(0.18, at, e); }, 4},
      {"scaled at half speed", 0.5f, [](auto& at, Engine& e) { return Scaled(0.18, at, e); }, 8},
      {"scaled at double speed", 2.0f, [](auto& at, Engine& e) { return Scaled(0.18, at, e); }, 2},
      {"scaled while paused", 0.0f, [](auto& at, Engine& e) { return Scaled(0.18, at, e); }, std::nullopt},
      {"scaled zero", 1.0f, [](auto& at, Engine& e) { return Scaled(0, at, e); }, 1},
      {"real", 1.0f, [](auto& at, Engine& e) { return Real(0.18, at, e); }, 4},
      {"real while paused", 0.0f, [](auto& at, Engine& e) { return Real(0.18, at, e); }, 4},
      {"real at double speed", 2.0f, [](auto& at, Engine& e) { return Real(0.18, at, e); }, 4},
      {"next frame", 1.0f, [](auto& at, Engine& e) { return Next(at, e); }, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(FixedDelta(0.05));
    engine.SetTimeScale(c.timeScale);
    auto* host = engine.CreateObject("host")->AddComponent<Host>();
    std::optional<long long> at;
    RoutineHandle handle = host->StartRoutine(c.make(at, engine));
    EXPECT_TRUE(handle.IsRunning());
    // Stops as soon as the routine has resumed, so the handle is checked right after that frame;
    // the paused case uses up the 20 frames.
    for (int i = 0; i < 20 && !at; ++i) engine.Frame();
    EXPECT_EQ(at, c.resumeFrame);
    EXPECT_EQ(handle.IsRunning(), !c.resumeFrame.has_value());
  }
}

TEST(Routines, NextFrameNeverResumesInTheFrameItWasAwaitedAndEndOfFrameDoes) {
  Trace trace;
  Engine engine(FixedDelta(0.004));
  struct Starter : Tracer {
    using Tracer::Tracer;
    void Update() override {
      Tracer::Update();
      // Update runs each frame, but one routine is enough; a second would mix its lines into the
      // trace.
      if (started_) return;
      started_ = true;
      StartRoutine(Run());
    }
    Routine Run() {
      Note("routine.frame " + std::to_string(sceneObject().engine().frameCount()));
      co_await NextFrame{};
      Note("routine.next " + std::to_string(sceneObject().engine().frameCount()));
      co_await NextFrame{};
      Note("routine.next " + std::to_string(sceneObject().engine().frameCount()));
      co_await WaitForEndOfFrame{};
      Note("routine.endOfFrame " + std::to_string(sceneObject().engine().frameCount()));
      co_await NextFrame{};
      Note("routine.next " + std::to_string(sceneObject().engine().frameCount()));
    }
    bool started_ = false;
  };
  engine.CreateObject("s")->AddComponent<Starter>(trace, "s");
  trace.clear();
  for (int i = 0; i < 4; ++i) engine.Frame();
  // Routines waiting for the next frame resume between Update and LateUpdate. The end-of-frame
  // wait begun in frame 3 finishes in that same frame, after LateUpdate, and the wait begun there
  // leads on to frame 4.
  EXPECT_EQ(trace, (Trace{"s.Start", "s.Update", "s.routine.frame 1", "s.LateUpdate",
                          "s.Update", "s.routine.next 2", "s.LateUpdate",
                          "s.Update", "s.routine.next 3", "s.LateUpdate", "s.routine.endOfFrame 3",
                          "s.Update", "s.routine.next 4", "s.LateUpdate"}));
}

TEST(Routines, WaitUntilAndWaitWhileCheckTheirConditionOnceAFrame) {
  Engine engine(FixedDelta());
  auto* host = engine.CreateObject("host")->AddComponent<Host>();
  int checks = 0;
  bool open = false;
  std::vector<long long> resumed;
  // The closure is kept in a named variable because the coroutine reaches its captures through it;
  // a temporary one would be gone by the first resumption.
  auto run = [&]() -> Routine {
    co_await WaitUntil{[&] {
      ++checks;
      return open;
    }};
    resumed.push_back(engine.frameCount());
    co_await WaitWhile([&] { return open; });
    resumed.push_back(engine.frameCount());
  };
  host->StartRoutine(run());
  EXPECT_EQ(checks, 1) << "a condition true at once does not wait";
  engine.Frame();
  engine.Frame();
  // One check when the wait began and one in each of the two frames.
  EXPECT_EQ(checks, 3);
  open = true;
  engine.Frame();
  engine.Frame();
  open = false;
  engine.Frame();
  // The first wait ends in frame 3, once open is true. The second then holds through frame 4 and
  // ends in frame 5, after open is false again.
  EXPECT_EQ(resumed, (std::vector<long long>{3, 5}));
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

// Waits the given number of frames before it ends or throws, so a failure with at least one frame
// arises on a resumption, not during the start.
Routine Child(Trace& trace, int frames, bool fail) {
  trace.push_back("child.begin");
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  if (fail) throw std::runtime_error("child failed");
  trace.push_back("child.end");
}

TEST(Routines, ANestedRoutineRunsToItsEndBeforeTheParentGoesOnAndPassesItsErrorUp) {
  Engine engine(FixedDelta());
  Trace trace;
  auto parent = [&]() -> Routine {
    trace.push_back("parent.begin");
    co_await Child(trace, 2, false);
    trace.push_back("parent.after child " + std::to_string(engine.frameCount()));
    try {
      co_await Child(trace, 1, true);
    } catch (const std::runtime_error& e) {
      trace.push_back(std::string("parent.caught ") + e.what());
    }
    co_await NextFrame{};
    trace.push_back("parent.end " + std::to_string(engine.frameCount()));
  };
  RoutineHandle h = engine.RunRoutine(parent());
  EXPECT_EQ(trace, (Trace{"parent.begin", "child.begin"}));
  for (int i = 0; i < 5; ++i) engine.Frame();
  // The first child waits through frames 1 and 2, and the parent goes on in the frame in which the
  // child ends. The second child starts in that frame and throws in frame 3, and the parent's own
  // wait then ends in frame 4.
  EXPECT_EQ(trace, (Trace{"parent.begin", "child.begin", "child.end", "parent.after child 2", "child.begin",
                          "parent.caught child failed", "parent.end 4"}));
  EXPECT_FALSE(h.IsRunning());
}

TEST(Routines, AnUncaughtErrorIsLoggedAndEndsOnlyThatRoutine) {
  LogCapture log;
  Engine engine(FixedDelta());
  auto* host = engine.CreateObject("host")->AddComponent<Host>();
  Trace trace;
  int ticks = 0;
  auto ticker = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  auto outer = [&]() -> Routine { co_await Child(trace, 1, true); };
  auto throwsAtOnce = []() -> Routine {
    throw StackError("broken at start");
    // Never reached, but its presence makes the lambda a coroutine. Without it the error would be
    // thrown by the call itself, before StartRoutine had a routine to run.
    co_return;
  };
  RoutineHandle tick = host->StartRoutine(ticker());
  RoutineHandle failing = host->StartRoutine(outer());
  RoutineHandle early = host->StartRoutine(throwsAtOnce());
  EXPECT_FALSE(early.IsRunning());
  for (int i = 0; i < 3; ++i) engine.Frame();
  EXPECT_FALSE(failing.IsRunning());
  EXPECT_TRUE(tick.IsRunning());
  // One tick at the start and one in each of three frames: the failures of the other two routines
  // cost it none.
  EXPECT_EQ(ticks, 4);
  EXPECT_NE(log.Find({"child failed"}, LogType::Exception), nullptr);
  const auto* m = log.Find({"broken at start"}, LogType::Exception);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->stack.empty());
  EXPECT_EQ(log.Count(LogType::Exception), 2u);

  // A condition that throws ends its routine too.
  auto badCondition = [&]() -> Routine {
    co_await NextFrame{};
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition broke"); }};
  };
  RoutineHandle bad = host->StartRoutine(badCondition());
  engine.Frame();
  engine.Frame();
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_NE(log.Find({"condition broke"}, LogType::Exception), nullptr);
  EXPECT_TRUE(tick.IsRunning());
}

TEST(Routines, ARoutineStopsWhenItsObjectIsDestroyedOrDeactivated) {
  struct Case {
    const char* name;
    std::function<void(Engine&, SceneObject* root, SceneObject* child)> end;
  };
  const Case cases[] = {
      {"destroyed", [](Engine& e, SceneObject* root, SceneObject*) { e.Destroy(root); }},
      {"deactivated", [](Engine&, SceneObject*, SceneObject* child) { child->SetActive(false); }},
      {"parent deactivated", [](Engine&, SceneObject* root, SceneObject*) { root->SetActive(false); }},
      {"component destroyed",
       [](Engine& e, SceneObject*, SceneObject* child) { e.Destroy(child->GetComponent<Host>()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(FixedDelta());
    SceneObject* root = engine.CreateObject("root");
    SceneObject* child = engine.CreateObject("child", root);
    // These turn empty when their objects are destroyed, which lets the code after the ending tell
    // which objects are left.
    Ref<SceneObject> rootRef(root), childRef(child);
    auto* host = child->AddComponent<Host>();
    int ticks = 0;
    auto ticker = [&ticks]() -> Routine {
      for (;;) {
        ++ticks;
        co_await NextFrame{};
      }
    };
    // The component's routine is stopped while suspended inside a nested one.
    auto nested = [&ticker]() -> Routine { co_await ticker(); };
    RoutineHandle h = host->StartRoutine(nested());
    RoutineHandle engineWide = engine.RunRoutine(ticker());
    engine.Frame();
    // Both routines tick once at the start and once in the frame. After the ending, two more
    // frames bring only the engine's routine forward, hence 6.
    EXPECT_EQ(ticks, 4);
    c.end(engine, root, child);
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(engineWide.IsRunning());
    EXPECT_EQ(ticks, 6) << "only the engine's own routine goes on";
    // True only for the two deactivation cases. Activating both objects covers either one,
    // whichever was switched off.
    if (rootRef && childRef && childRef->GetComponent<Host>()) {
      rootRef->SetActive(true);
      childRef->SetActive(true);
      engine.Frame();
      EXPECT_FALSE(h.IsRunning()) << "reactivation does not revive it";
    }
  }
}

TEST(Routines, ARoutineMayDestroyItsOwnObjectWhileItRuns) {
  Engine engine(FixedDelta());
  struct SelfDestruct : Component {
    bool immediate = false;
    int after = 0;
    Routine Run() {
      co_await NextFrame{};
      // A coroutine may be destroyed only while it is suspended, so the one running here cannot be
      // freed inside the destroy call; it has to get as far as its next wait first.
      if (immediate)
        SceneObject::DestroyImmediate(&sceneObject());
      else
        SceneObject::Destroy(&sceneObject());
      co_await NextFrame{};
      ++after;  // reached only by the deferred case, whose object lives to the end of the frame
    }
  };
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "immediate" : "deferred");
    Ref<SceneObject> o(engine.CreateObject("o"));
    auto* s = o->AddComponent<SelfDestruct>();
    s->immediate = immediate;
    RoutineHandle h = s->StartRoutine(s->Run());
    engine.Frame();
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(o);
    EXPECT_FALSE(h.IsRunning());
  }
  // Both passes share one engine, so this covers the routines of each.
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST(Routines, StartingOnAnInactiveObjectIsRefusedAndStopRoutineStopsOne) {
  LogCapture log;
  Engine engine(FixedDelta());
  SceneObject* o = engine.CreateObject("sleeper");
  auto* host = o->AddComponent<Host>();
  int ticks = 0;
  auto ticker = [&ticks]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  o->SetActive(false);
  EXPECT_FALSE(host->StartRoutine(ticker()).IsRunning());
  // Calling ticker() only creates the routine; its body starts in StartRoutine, so a refused one
  // has not run a single step.
  EXPECT_EQ(ticks, 0);
  EXPECT_NE(log.Find({"sleeper", "inactive"}, LogType::Error), nullptr);

  o->SetActive(true);
  RoutineHandle a = host->StartRoutine(ticker());
  RoutineHandle b = host->StartRoutine(ticker());
  host->StopRoutine(a);
  engine.Frame();
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  // Two ticks from the two starts and one from b in the frame; a was stopped before it could
  // resume.
  EXPECT_EQ(ticks, 3);
  host->StopAllRoutines();
  engine.Frame();
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(ticks, 3);
  // A handle that never belonged to a routine can be asked as well.
  EXPECT_FALSE(RoutineHandle().IsRunning());
}

}  // namespace
