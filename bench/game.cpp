// One headless frame of a playing level (every controller, view and physics step of the game
// scene on level 1, the tug pushed by a held key) against Bullet's bare step of the same bodies
// in the same situations (see BM_BareBulletStepOfTheLevel).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/PlayingLevel.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using bench::kFramesPerRun;

/// The game scene with level 1 being played, in the bench's own data folder.
struct PlayingLevel : bench::PlayingLevel {
  PlayingLevel() : bench::PlayingLevel("kh-bench-game") {}
};

/// Plays one frame, starting the level again (untimed by the caller) every 1200 frames or when it ended.
bool PlayFrame(PlayingLevel& level, long long& frames) {
  level.engine->Frame();
  return ++frames % kFramesPerRun == 0 || !level.playing();
}

void BM_PlayingLevelFrame(benchmark::State& state) {
  platform::Log::SetConsoleLevel(platform::LogType::Error);
  PlayingLevel level;
  long long frames = 0;
  for (auto _ : state) {
    if (PlayFrame(level, frames)) {
      state.PauseTiming();
      level.Restart();
      state.ResumeTiming();
    }
  }
  state.counters["bodies"] = static_cast<double>(platform::PhysicsWorld::For(*level.engine)->bodyCount());
  state.counters["components"] = static_cast<double>(level.engine->allComponents().size());
}
BENCHMARK(BM_PlayingLevelFrame);

// The bare step replays the steps of the same runs that the frame benchmark plays: one run of
// kFramesPerRun frames is recorded, and each step puts the ship and the tug at the pose and
// velocities the game handed Bullet for that step, with the buoyancy, propulsion and steering of
// that step as plain forces, then steps Bullet alone. So Bullet sees the same bodies, the same
// static colliders (bank walls, obstacles, finish trigger) and the same contacts in the same
// order (the ship on the rocks, the tug against a bank, the boats against each other), awake and
// moving; putting two bodies at a recorded state costs nanoseconds.
void BM_BareBulletStepOfTheLevel(benchmark::State& state) {
  platform::Log::SetConsoleLevel(platform::LogType::Error);
  PlayingLevel level;
  platform::PhysicsWorld* world = platform::PhysicsWorld::For(*level.engine);
  std::vector<platform::PhysicsWorld::StepInput> steps;
  world->RecordSteps(&steps);
  long long frames = 0;
  while (!PlayFrame(level, frames)) {
  }
  world->RecordSteps(nullptr);
  if (steps.empty()) {
    state.SkipWithError("the recorded run made no physics step");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    world->StepBare(level.engine->fixedDeltaTime(), steps[next]);
    if (++next == steps.size()) next = 0;
  }
  state.counters["bodies"] = static_cast<double>(world->bodyCount());
  state.counters["steps"] = static_cast<double>(steps.size());
}
BENCHMARK(BM_BareBulletStepOfTheLevel);

}  // namespace

BENCHMARK_MAIN();
