// The game root's loop with the game's nine controllers, and entity access through ECSUtils
// against reading a plain vector.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"

namespace {

using namespace CorvaneTools::ECSGame;

// Calls the root's loop directly with a fixed 16 ms step, not through an engine frame, so the
// engine's own work stays out of the figure. The setup runs before the timed loop.
void BM_UpdatePlayerLoop(benchmark::State& state) {
  platform::ecs::World world("bench");
  platform::ecs::World::SetActive(&world);
  platform::Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "kh-bench-root");
  platform::Engine engine(platform::EngineDef{0.02});
  auto* root = engine.CreateObject("KeelhartRoot")->AddComponent<Keelhart::KeelhartRoot>();
  for (auto _ : state) root->UpdatePlayerLoop(0.016f);
  state.counters["controllers"] = static_cast<double>(root->controllers().size());
  platform::ecs::World::SetActive(nullptr);
}
BENCHMARK(BM_UpdatePlayerLoop);

constexpr int kCount = 10000;

// The yardstick for the entity benchmarks below: the same element type, count and walking order,
// with a plain copy out of contiguous memory.
void BM_VectorRead(benchmark::State& state) {
  std::vector<GameTimeData> values(kCount, GameTimeData{1, 2, 3});
  size_t i = 0;
  for (auto _ : state) {
    GameTimeData v = values[i];
    // Keeps the compiler from dropping a copy that nothing else reads.
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_VectorRead);

// The world is made active before the entities are created, as CreateEntity is given no world. The
// destructor clears the active pointer while the member is still alive, so it never dangles.
struct EntitiesFixture {
  platform::ecs::World world{"bench"};
  std::vector<Entity> entities;
  EntitiesFixture() {
    platform::ecs::World::SetActive(&world);
    for (int i = 0; i < kCount; ++i) entities.push_back(ECSUtils::CreateEntity(GameTimeData{i, 2, 3}));
  }
  ~EntitiesFixture() { platform::ecs::World::SetActive(nullptr); }
};

void BM_EcsUtilsGet(benchmark::State& state) {
  EntitiesFixture f;
  size_t i = 0;
  for (auto _ : state) {
    GameTimeData v = ECSUtils::GetComponentData<GameTimeData>(f.entities[i]);
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_EcsUtilsGet);

// Here the lambda is passed at each call, so whatever wrapping it needs is timed along with the
// change.
void BM_EcsUtilsModify(benchmark::State& state) {
  EntitiesFixture f;
  size_t i = 0;
  for (auto _ : state) {
    ECSUtils::Modify<GameTimeData>(f.entities[i], [](GameTimeData& d) { d.totalOnlineTime += 1; });
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_EcsUtilsModify);

void BM_EcsUtilsModifyComponent(benchmark::State& state) {
  EntitiesFixture f;
  size_t i = 0;
  // Built once outside the loop, so constructing the RefAction is not timed, only the calls
  // through it.
  const RefAction<GameTimeData> change = [](GameTimeData& d) { d.totalOnlineTime += 1; };
  for (auto _ : state) {
    ECSUtils::ModifyComponent<GameTimeData>(f.entities[i], change);
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_EcsUtilsModifyComponent);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that console logging is off before a benchmark runs.
int main(int argc, char** argv) {
  platform::Log::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
