// Composing and queueing one analytics event: the stamp, the recent list and the insert into the
// queue file, with the game's commit policy (a poll each frame commits twice a second). The
// "commit each" case shows what one commit per event would cost instead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "game/analytics/HCAnalyticsManager.h"

namespace {

using namespace CorvaneTools::services;

struct BenchQueue {
  std::filesystem::path dir;
  std::unique_ptr<AnalyticsDelivery> delivery;

  BenchQueue() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keelhart-bench-analytics-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    AnalyticsDeliveryDef def;
    def.queueFile = dir / "analytics.sqlite";
    delivery = std::make_unique<AnalyticsDelivery>(def);
  }
  ~BenchQueue() {
    delivery.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

/// The largest event the game composes: the seven parameters of a level's end.
AnalyticsEvent LevelFinishEvent(int32_t i) {
  return {"FB",
          "level_finish",
          {{"time", i % 300},
           {"result", std::string("win")},
           {"level_count", i},
           {"continue", int32_t{0}},
           {"level_name", std::to_string(i % 40)},
           {"level_random", int32_t{1}},
           {"progress", int32_t{100}}},
          0,
          {},
          {}};
}

/// One event a frame at 60 frames a second on a simulated clock.
void BM_ComposeAndQueueEvent(benchmark::State& state) {
  BenchQueue q;
  double now = 0;
  AnalyticsDeliveryDef def;
  def.queueFile = q.dir / "frames.sqlite";
  def.now = [&now] { return now; };
  AnalyticsDelivery d(def);
  int32_t i = 0;
  for (auto _ : state) {
    d.Send(LevelFinishEvent(i++));
    now += 1.0 / 60.0;
    d.Poll();
  }
  state.counters["queued"] = static_cast<double>(d.queued());
}
BENCHMARK(BM_ComposeAndQueueEvent)->Unit(benchmark::kMicrosecond);

void BM_ComposeAndQueueEventCommitEach(benchmark::State& state) {
  BenchQueue q;
  int32_t i = 0;
  for (auto _ : state) {
    q.delivery->Send(LevelFinishEvent(i++));
    q.delivery->Flush();
  }
}
BENCHMARK(BM_ComposeAndQueueEventCommitEach)->Unit(benchmark::kMicrosecond);

/// At the bound every event also drops the oldest one.
void BM_ComposeAndQueueEventIntoAFullQueue(benchmark::State& state) {
  BenchQueue q;
  AnalyticsDeliveryDef def;
  def.queueFile = q.dir / "full.sqlite";
  def.maxQueuedEvents = 1000;
  AnalyticsDelivery d(def);
  for (int32_t i = 0; i < 1000; ++i) d.Send(LevelFinishEvent(i));
  d.Poll();
  int32_t i = 0;
  for (auto _ : state) {
    d.Send(LevelFinishEvent(i));
    if (++i % 4 == 0) d.Poll();
  }
  state.counters["dropped"] = static_cast<double>(d.dropped());
}
BENCHMARK(BM_ComposeAndQueueEventIntoAFullQueue)->Unit(benchmark::kMicrosecond);

/// The whole path of a game event: the composer, the class-wide sink, the queue.
void BM_HCAnalyticsSkinBought(benchmark::State& state) {
  BenchQueue q;
  double now = 0;
  AnalyticsDeliveryDef def;
  def.queueFile = q.dir / "composer.sqlite";
  def.now = [&now] { return now; };
  Analytics::Install(std::make_unique<AnalyticsDelivery>(def));
  int i = 0;
  for (auto _ : state) {
    Keelhart::HCAnalyticsManager::SkinBought(std::to_string(i++ % 20));
    now += 1.0 / 60.0;
    Analytics::Poll();
  }
  Analytics::Close();
}
BENCHMARK(BM_HCAnalyticsSkinBought)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
