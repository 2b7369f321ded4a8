// A headless frame with 30 coins of a payment in flight to the money counter, against the same
// frame with the effect idle, and the coins' vertices (what drawing them adds on the CPU).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/views/Money/MoneySoakEffect.h"
#include "CorvaneTools/ui/UI.h"
#include "game/money/KeelhartMoneyUi.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ecs/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/UIFactory.h"

namespace {

using CorvaneTools::ui::MoneySoakEffect;

constexpr int kCoins = 30;

/// The game's root, a canvas with the money counter and the coin effect, at 60 frames a second.
/// The coins fly for a long time, so that all of them are in the air together.
struct SoakScene {
  platform::ecs::World world{"bench"};
  std::unique_ptr<platform::Engine> engine;
  Keelhart::KeelhartRoot* root = nullptr;
  MoneySoakEffect* effect = nullptr;

  SoakScene() {
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "kh-bench-money");
    platform::Screen::SetSize(1080, 1920);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    platform::Engine::BuildScope scope(*engine);
    CorvaneTools::ui::UI::EnsureInited();
    root = engine->CreateObject("KeelhartRoot")->AddComponent<Keelhart::KeelhartRoot>();
    root->saveOnPauseOrExitInDebug = false;  // a save is not a frame's cost
    platform::Canvas* canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
    Keelhart::MoneyCounterUi::Build(canvas->sceneObject());
    effect = MoneySoakEffect::Build(canvas->sceneObject(), kCoins);
    effect->explosionDuration = 0.2f;
    effect->particleFlyDuration = 10000.0f;
    effect->countingDuration = 10000.1f;
  }
  ~SoakScene() {
    engine.reset();
    platform::ecs::World::SetActive(nullptr);
  }
  /// Pays until every coin is in the air.
  void Arm() {
    if (!effect->isPlaying()) root->money->AddMoneySoaked(1000);
    while (effect->countFlying() < kCoins) engine->Frame();
  }
};

void BM_FrameWithCoinsInFlight(benchmark::State& state) {
  SoakScene scene;
  scene.Arm();
  for (auto _ : state) {
    scene.engine->Frame();
    if (scene.effect->countFlying() != kCoins) {
      state.PauseTiming();
      scene.Arm();
      state.ResumeTiming();
    }
  }
  state.counters["coinsInFlight"] = scene.effect->countFlying();
}
BENCHMARK(BM_FrameWithCoinsInFlight)->Unit(benchmark::kMicrosecond);

void BM_FrameIdleEffect(benchmark::State& state) {
  SoakScene scene;
  for (auto _ : state) scene.engine->Frame();
}
BENCHMARK(BM_FrameIdleEffect)->Unit(benchmark::kMicrosecond);

void BM_CoinVertices(benchmark::State& state) {
  SoakScene scene;
  scene.Arm();
  platform::VertexHelper vh;
  for (auto _ : state) {
    vh.Clear();
    scene.effect->particleSystem->PopulateMesh(vh);
    benchmark::DoNotOptimize(vh.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(vh.vertices.size() / 4);
}
BENCHMARK(BM_CoinVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
