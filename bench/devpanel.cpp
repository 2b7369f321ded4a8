// One headless frame of a playing level with the developer panel closed, and open on the
// Performance and the Config tabs. The game clock is kept running while the panel is open, so
// the difference is the panel's own per-frame cost (its items, layout and input), drawing aside.
#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/ui/TabView.h"
#include "bench/PlayingLevel.h"
#include "platform/core/Log.h"

namespace {

using CorvaneTools::devtools::DebugPanel;

using bench::kFramesPerRun;

// The panel opened on `tab` after each start (closed before each restart); empty: closed.
struct PlayingLevel : bench::PlayingLevel {
  explicit PlayingLevel(const std::string& tab)
      : bench::PlayingLevel(
            "kh-bench-devpanel",
            // Measured once per device; a fixed figure keeps the one-second measurement out of the run.
            [] { CorvaneTools::devtools::DebugPerformanceLocalSettings::SetCpuSpeed(1e6); },
            [tab] { OpenTab(tab); }) {
    beforeRestart = [] {
      if (DebugPanel::instance) DebugPanel::instance->SetShown(false);
    };
  }
  static void OpenTab(const std::string& tab) {
    if (tab.empty()) return;
    DebugPanel* panel = DebugPanel::instance;
    panel->SetShown(true);
    for (size_t i = 0; i < panel->shownTabs.size(); ++i)
      if (panel->shownTabs[i]->tabName == tab) panel->tabView->SetShownTab(static_cast<int32_t>(i));
    CorvaneTools::ECSGame::GameTime::Unpause();
    for (int i = 0; i < 3; ++i) platform::Engine::Current().Frame();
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
