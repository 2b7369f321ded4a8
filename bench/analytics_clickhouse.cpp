// Events per second that one game delivers to a ClickHouse server on this machine: events are
// queued on disk as the game queues them, then polled out in batches of the settings' size until
// the queue is empty, each batch one JSONEachRow insert answered before the next goes (the
// delivery's one request at a time). Starts its own clickhouse-server; skips without one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "tests/support/ClickHouseServer.h"

namespace {

using namespace CorvaneTools::services;

struct Bench {
  std::filesystem::path dir;
  std::unique_ptr<test_support::ClickHouseServer> server;

  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "keelhart-bench-clickhouse-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    if (!test_support::ClickHouseServer::available()) return;
    server = std::make_unique<test_support::ClickHouseServer>(dir / "clickhouse");
    server->Query(ClickHouse::Schema(ClickHouse::kDefaultTable));
  }
  ~Bench() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

/// The largest event the game composes: a level's end with its seven parameters.
AnalyticsEvent LevelFinish(int32_t i) {
  return {"AM",
          "level_finish",
          {{"time", int32_t{42}},
           {"result", std::string(i % 3 ? "win" : "lose")},
           {"level_count", i},
           {"continue", int32_t{0}},
           {"level_name", std::to_string(i % 200)},
           {"level_random", int32_t{1}},
           {"progress", int32_t{100}}},
          0,
          {},
          {}};
}

/// `frameSeconds` 0 polls back to back (what the delivery path can carry); above 0 polls once a
/// frame as the game does.
void Deliver(benchmark::State& state, int events, double frameSeconds) {
  Bench& bench = TheBench();
  if (!bench.server) {
    state.SkipWithError("clickhouse-server is not installed");
    return;
  }
  const auto batch = static_cast<size_t>(state.range(0));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AnalyticsDeliveryDef def;
    def.queueFile = bench.dir / ("queue-" + std::to_string(round++) + ".sqlite");
    def.clickhouseUrl = bench.server->url();
    def.batchSize = batch;
    auto d = std::make_unique<AnalyticsDelivery>(def);
    for (int i = 0; i < events; ++i) d->Send(LevelFinish(i));
    d->Flush();
    state.ResumeTiming();
    while (d->queued() > 0) {
      d->Poll();
      if (frameSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds));
    }
    state.PauseTiming();
    d.reset();
    std::filesystem::remove(def.queueFile);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * events);
  state.counters["batch"] = static_cast<double>(batch);
}

void BM_DeliverToClickHouse(benchmark::State& state) { Deliver(state, 5000, 0); }
BENCHMARK(BM_DeliverToClickHouse)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeliverToClickHouseAt60Fps(benchmark::State& state) { Deliver(state, 1000, 1.0 / 60); }
BENCHMARK(BM_DeliverToClickHouseAt60Fps)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
