// What recording a run costs a frame: latching the clocks, the input events through the tap,
// encoding the frame and its write to the file (one write call a frame), and a checkpoint every
// second of the clock, whose state hash of a level in play is measured on its own.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/StateHash.h"
#include "bench/PlayingLevel.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/ReplayRing.h"
#include "platform/ui/Input.h"

namespace {

void BM_RecordFrame(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "bench-replay.khr";
  platform::ManualFrameClock clock;
  platform::replay::RecorderDef def;
  def.path = path;
  def.frameSource = &clock;
  def.stateHash = [] { return uint64_t{1}; };
  std::string error;
  auto recorder = platform::replay::ReplayRecorder::Create(def, &error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::Input::Reset();
  const int events = static_cast<int>(state.range(0));
  platform::Input::TouchDown(0, {270, 480});
  float x = 270;
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    recorder->BeginFrame();
    for (int i = 0; i < events; ++i) platform::Input::TouchMove(0, {x += 0.37f, 480.0f + static_cast<float>(i)});
    recorder->EndFrame();
    if (x > 500) x = 100;
  }
  state.counters["bytesPerFrame"] =
      benchmark::Counter(static_cast<double>(recorder->bytesWritten()) / static_cast<double>(state.iterations()));
  recorder.reset();
  platform::Input::Reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_RecordFrame)->Arg(0)->Arg(1)->Arg(4);

// The bug report's ring: a frame with one finger move at 60 frames a second, segments of a minute
// that each start from a 14 KB snapshot (a save and a settings store), the rolls included.
std::unique_ptr<platform::replay::ReplayRing> MakeRing(platform::ManualFrameClock& clock, const std::filesystem::path& folder) {
  platform::replay::RingDef def;
  def.folder = folder;
  def.recorder.frameSource = &clock;
  def.recorder.stateHash = [] { return uint64_t{1}; };
  def.snapshot = [] { return std::vector<platform::replay::CapturedFile>{{"SaveWorld.dat", std::vector<uint8_t>(14000, 7)}}; };
  def.recorder.files = def.snapshot();
  std::string error;
  return platform::replay::ReplayRing::Create(def, &error);
}

void BM_RingFrame(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "bench-replay-ring";
  platform::ManualFrameClock clock;
  auto ring = MakeRing(clock, folder);
  platform::Input::Reset();
  platform::Input::TouchDown(0, {270, 480});
  float x = 270;
  long long frames = 0;
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    ring->recorder().BeginFrame();
    platform::Input::TouchMove(0, {x += 0.37f, 480.0f});
    ring->EndFrame();
    if (x > 500) x = 100;
    ++frames;
  }
  // A whole segment: a minute of frames and its start.
  const auto& kept = ring->segments();
  if (kept.size() >= 2)
    state.counters["bytesPerMinute"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(kept[kept.size() - 2])));
  state.counters["diskBytes"] = benchmark::Counter(static_cast<double>(ring->diskBytes()));
  state.counters["minutes"] = benchmark::Counter(static_cast<double>(frames) / 3600.0);
  ring.reset();
  platform::Input::Reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RingFrame);

// Joining six minutes of the ring into the report's recording.
void BM_RingCompose(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "bench-replay-compose";
  platform::ManualFrameClock clock;
  auto ring = MakeRing(clock, folder);
  platform::Input::Reset();
  platform::Input::TouchDown(0, {270, 480});
  for (int i = 0; i < 6 * 3600; ++i) {
    clock.Advance(1.0 / 60);
    ring->recorder().BeginFrame();
    platform::Input::TouchMove(0, {270.0f + static_cast<float>(i % 200), 480.0f});
    ring->EndFrame();
  }
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(ring->Compose(folder / "out.khr", &error));
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(folder / "out.khr")));
  state.counters["diskBytes"] = benchmark::Counter(static_cast<double>(ring->diskBytes()));
  ring.reset();
  platform::Input::Reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RingCompose)->Unit(benchmark::kMillisecond);

// One checkpoint: the state hash of level 1 in play (the entity world and every rigid body).
void BM_CheckpointStateHash(benchmark::State& state) {
  bench::PlayingLevel level("kh-bench-replay");
  for (int i = 0; i < 200; ++i) level.engine->Frame();
  for (auto _ : state) benchmark::DoNotOptimize(Keelhart::app::ComputeStateHash(*level.engine));
}
BENCHMARK(BM_CheckpointStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
