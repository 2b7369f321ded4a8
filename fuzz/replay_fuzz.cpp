// Recordings of runs come from testers' machines: any bytes must give a recording or an error
// naming the byte at fault, never a crash, a hang or memory beyond a small multiple of the input.
// A recording that reads is also played, so that its events meet the input state as a replay's do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayReader.h"
#include "platform/ui/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::replay;
  std::string error;
  auto r = ReadRecording(std::vector<uint8_t>(data, data + size), &error);
  if (!r) {
    if (error.rfind("byte ", 0) != 0) std::abort();
    return 0;
  }
  if (r->frames < 0 || (r->end && r->end->frame != r->frames)) std::abort();
  platform::Input::Reset();
  platform::Screen::SetSize(540, 960);
  ReplayPlayer player(*r, [] { return uint64_t{0}; });
  player.SetApplyScreenSize(true);
  platform::EngineDef def;
  def.fixedFrameDelta = r->header.fixedDelta;
  def.frameClock = player.frameClock();
  def.utcClock = &player.utcClock();
  platform::Engine engine(def);
  engine.SetInputBackend(&player);
  long long played = 0;
  while (player.BeginFrame()) {
    engine.Frame();
    player.EndFrame();
    ++played;
  }
  if (played != r->frames) std::abort();
  return 0;
}
