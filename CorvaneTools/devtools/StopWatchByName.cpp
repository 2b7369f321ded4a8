/*
 * Accumulates elapsed time per name in one process-wide map. Start stores a tick, Stop adds the
 * difference to the name's total and counts a run, and the readers turn the totals from 100 ns
 * ticks into milliseconds. A name without a finished run stays out of the readings.
 */
#include "CorvaneTools/devtools/StopWatchByName.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::devtools {

namespace {
struct Watch {
  // Empty while the watch is idle. A tick value could not mark that, because a clock reading may
  // itself be 0.
  std::optional<int64_t> startedAt;
  int64_t total = 0;
  int runs = 0;
};

struct State {
  std::map<std::string, Watch> watches;
  std::function<int64_t()> ticks;
};

State& S() {
  static State s;
  return s;
}
// The clock a test set must not outlive it.
const bool g_watchesReset = platform::ProcessState::RegisterLastingReset("stop watches", [] { S() = State{}; });

int64_t Now() {
  if (S().ticks) return S().ticks();
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin).count() / 100;
}
}  // namespace

void StopWatchByName::Start(const std::string& name) { S().watches[name].startedAt = Now(); }

void StopWatchByName::Stop(const std::string& name) {
  auto it = S().watches.find(name);
  // An unknown or idle name is ignored: no entry is made and no run is counted.
  if (it == S().watches.end() || !it->second.startedAt) return;
  it->second.total += Now() - *it->second.startedAt;
  it->second.startedAt.reset();
  ++it->second.runs;
}

void StopWatchByName::StopStart(const std::string& nameToStop, const std::string& nameToStart) {
  Stop(nameToStop);
  Start(nameToStart);
}

bool StopWatchByName::IsStarted(const std::string& name) {
  auto it = S().watches.find(name);
  return it != S().watches.end() && it->second.startedAt.has_value();
}

double StopWatchByName::GetMs(const std::string& name) {
  auto it = S().watches.find(name);
  if (it == S().watches.end() || it->second.runs == 0) return -1;
  // Finished runs only; a stretch still running is not included. A total of 25,000 ticks gives 2.5
  // ms.
  return static_cast<double>(it->second.total) / 10000.0;
}

std::vector<StopWatchByName::Entry> StopWatchByName::GetData() {
  std::vector<Entry> out;
  for (const auto& [name, w] : S().watches)
    if (w.runs > 0) out.push_back({name, static_cast<double>(w.total) / 10000.0, w.runs});
  // Stable, so equal totals keep the map's order by name.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.ms > b.ms; });
  return out;
}

void StopWatchByName::Log() {
  for (const Entry& e : GetData())
    platform::Log::Info(e.name + " " + std::to_string(e.ms / 1000.0) + "s x" + std::to_string(e.runs));
}

// Drops running watches too, but keeps the tick source.
void StopWatchByName::Clear() { S().watches.clear(); }

void StopWatchByName::SetTickSource(std::function<int64_t()> ticks) { S().ticks = std::move(ticks); }

}  // namespace CorvaneTools::devtools
