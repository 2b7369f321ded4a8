// One headless frame of a playing level with the developer panel closed, and open on the
// Performance and the Config tabs. The game clock is kept running while the panel is open, so
// the difference is the panel's own per-frame cost (its items, layout and input), drawing aside.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/services/BuildMode.h"
#include "CorvaneTools/ui/TabView.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"

namespace {

using State = CorvaneTools::ECSGame::Level::State;
using CorvaneTools::devtools::DebugPanel;

constexpr long long kFramesPerRun = 1200;

struct PlayingLevel {
  platform::ecs::World world{"bench"};
  std::unique_ptr<platform::Engine> engine;
  std::string tab;

  explicit PlayingLevel(std::string shownTab) : tab(std::move(shownTab)) {
    platform::ecs::World::SetActive(&world);
    const auto dir = std::filesystem::temp_directory_path() / "kh-bench-devpanel";
    std::filesystem::remove_all(dir);
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    // Measured once per device; a fixed figure keeps the one-second measurement out of the run.
    CorvaneTools::devtools::DebugPerformanceLocalSettings::SetCpuSpeed(1e6);
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    Keelhart::RegisterGameScenes(*engine);
    engine->LoadScene(Keelhart::kStartupSceneIndex);
    for (int i = 0; i < 3; ++i) engine->Frame();
    Start();
  }
  ~PlayingLevel() {
    engine.reset();
    platform::Input::Reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  void Start() {
    Keelhart::KeelhartRoot::instance->levels->Play();
    platform::Input::KeyDown(platform::KeyCode::UpArrow);
    for (int i = 0; i < 30; ++i) engine->Frame();
    if (tab.empty()) return;
    DebugPanel* panel = DebugPanel::instance;
    panel->SetShown(true);
    for (size_t i = 0; i < panel->shownTabs.size(); ++i)
      if (panel->shownTabs[i]->tabName == tab) panel->tabView->SetShownTab(static_cast<int32_t>(i));
    CorvaneTools::ECSGame::GameTime::Unpause();
    for (int i = 0; i < 3; ++i) engine->Frame();
  }
  [[nodiscard]] bool playing() const { return Keelhart::KeelhartRoot::instance->levels->state() == State::playing; }
  void Restart() {
    if (DebugPanel::instance) DebugPanel::instance->SetShown(false);
    platform::Input::KeyUp(platform::KeyCode::UpArrow);
    auto* levels = Keelhart::KeelhartRoot::instance->levels;
    levels->RestartLocation();
    levels->GoToMenu();
    for (int i = 0; i < 3; ++i) engine->Frame();
    Start();
  }
};

void Run(benchmark::State& state, const std::string& tab) {
  platform::Log::SetConsoleLevel(platform::LogType::Error);
  PlayingLevel level(tab);
  long long frames = 0;
  for (auto _ : state) {
    level.engine->Frame();
    if (++frames % kFramesPerRun == 0 || !level.playing()) {
      state.PauseTiming();
      level.Restart();
      state.ResumeTiming();
    }
  }
  state.counters["panelShown"] = DebugPanel::instance && DebugPanel::instance->shown() ? 1 : 0;
}

void BM_FramePanelClosed(benchmark::State& state) { Run(state, ""); }
void BM_FramePanelOnPerformance(benchmark::State& state) { Run(state, "Performance"); }
void BM_FramePanelOnConfig(benchmark::State& state) { Run(state, "Config"); }

BENCHMARK(BM_FramePanelClosed)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_FramePanelOnPerformance)->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK(BM_FramePanelOnConfig)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
