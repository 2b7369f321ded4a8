/*
 * Reads memory and CPU figures from Linux's /proc and the process clock, and turns frame times
 * into a rate. The parsers take strings, which keeps them apart from the file reading. A memory
 * figure that cannot be read stays an empty optional and CPU usage becomes -1, so neither passes
 * for a real zero. The usage readers keep their previous sample: each successful call reports the
 * load since the one before, and the first gives 0.
 */
#include "CorvaneTools/devtools/PerformanceStats.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace CorvaneTools::devtools {

namespace {
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// from_chars skips no blanks, so they are removed first. Text after the digits is allowed, "1234
// kB" giving 1234, while negative or overflowing numbers give nothing.
std::optional<int64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data() || v < 0) return std::nullopt;
  return v;
}
}  // namespace

ProcessMemory ProcessMemory::FromStatus(const std::string& text) {
  ProcessMemory m;
  // Maps each key to the member it fills, so a further figure needs just another pair here.
  const std::pair<const char*, std::optional<int64_t> ProcessMemory::*> keys[] = {
      {"VmRSS", &ProcessMemory::resident}, {"VmSize", &ProcessMemory::virtualSize}, {"VmData", &ProcessMemory::data},
      {"VmExe", &ProcessMemory::code},     {"VmLib", &ProcessMemory::libraries},    {"VmHWM", &ProcessMemory::peakResident}};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    for (const auto& [name, field] : keys) {
      if (key != name) continue;
      std::string_view rest(line);
      rest.remove_prefix(colon + 1);
      // "VmRSS: 1234 kB" stores 1263616 bytes. The bound of 2^40 keeps the multiplication by 1024
      // well inside 64 bits.
      const std::optional<int64_t> kb = ParseNumber(rest);
      // Only kilobytes are known: anything else is not a figure we can trust.
      if (kb && rest.find(" kB") != std::string_view::npos && *kb < (int64_t{1} << 40)) m.*field = *kb * 1024;
    }
  }
  return m;
}

// Fills just the figures that FromStatus left empty, so it must run second. Columns 0, 1, 3 and 5
// are total, resident, code and data, counted in pages.
void ProcessMemory::AddStatm(const std::string& text, int64_t pageSize) {
  std::istringstream in(text);
  std::vector<int64_t> pages;
  std::string word;
  while (in >> word && pages.size() < 7) {
    const std::optional<int64_t> v = ParseNumber(word);
    // Limits a figure to 2^40 bytes: 2^28 pages of 4096. The max avoids dividing by zero, and one
    // bad column rejects the text before anything is stored.
    if (!v || *v > (int64_t{1} << 40) / std::max<int64_t>(pageSize, 1)) return;
    pages.push_back(*v);
  }
  if (pages.size() < 6 || pageSize <= 0) return;
  if (!virtualSize) virtualSize = pages[0] * pageSize;
  if (!resident) resident = pages[1] * pageSize;
  if (!code) code = pages[3] * pageSize;
  if (!data) data = pages[5] * pageSize;
}

ProcessMemory ProcessMemory::Read() {
  ProcessMemory m = FromStatus(ReadSmallFile("/proc/self/status"));
  m.AddStatm(ReadSmallFile("/proc/self/statm"), static_cast<int64_t>(sysconf(_SC_PAGESIZE)));
  return m;
}

std::optional<CpuTimes> CpuTimes::Parse(const std::string& procStat) {
  std::istringstream lines(procStat);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("cpu") == std::string::npos) continue;
    std::istringstream words(line);
    std::string label;
    words >> label;
    std::vector<uint64_t> v;
    std::string w;
    while (words >> w && v.size() < 7) {
      uint64_t n = 0;
      const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
      if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
      v.push_back(n);
    }
    if (v.size() < 7) return std::nullopt;
    CpuTimes t;
    // Column 3 is idle time and goes into the total alone; column 4, waiting for I/O, counts as
    // busy.
    t.busy = v[0] + v[1] + v[2] + v[4] + v[5] + v[6];
    t.total = t.busy + v[3];
    return t;
  }
  return std::nullopt;
}

float CpuUsageReader::Read(const std::optional<CpuTimes>& now) {
  if (!now) return -1;
  float usage = 0;
  // The total must have grown, or the division would be by zero, and busy must not have dropped,
  // as the unsigned difference would wrap. Busy 100 to 150 with total 400 to 600 gives 25%.
  if (last_ && now->total > last_->total && now->busy >= last_->busy)
    usage = static_cast<float>(now->busy - last_->busy) * 100.0f / static_cast<float>(now->total - last_->total);
  last_ = now;
  return usage;
}

float CpuUsageReader::ReadSystem() { return Read(CpuTimes::Parse(ReadSmallFile("/proc/stat"))); }

float ProcessCpuUsageReader::Read(double processSeconds, double realSeconds, unsigned processors) {
  float usage = 0;
  // Divided by the processor count, so 100 means all are busy: 2 CPU seconds in 1 real second on 8
  // processors give 25.
  if (last_ && realSeconds > last_->second && processors > 0)
    usage = static_cast<float>((processSeconds - last_->first) * 100.0 / (realSeconds - last_->second) / processors);
  last_ = {processSeconds, realSeconds};
  return usage;
}

float ProcessCpuUsageReader::ReadProcess(double realSeconds) {
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return -1;
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one.
  return Read(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9, realSeconds,
              std::max(1u, std::thread::hardware_concurrency()));
}

std::string MegabytesText(std::optional<int64_t> bytes) {
  if (!bytes) return "N/A";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2fmb", static_cast<double>(*bytes) / 1048576.0);
  return buffer;
}

void FpsCounter::AddFrame(float unscaledDt) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(unscaledDt >= 0) || !std::isfinite(unscaledDt)) return;
  times_.push_back(unscaledDt);
  sinceUpdate_ += unscaledDt;
  if (sinceUpdate_ < updateInterval) return;
  sinceUpdate_ = 0;
  float sum = 0;
  size_t walked = 0;
  // Sums from the newest frame back until the period is covered, then drops older ones. 150 frames
  // adding up to 3 s give 50 fps.
  for (auto it = times_.rbegin(); it != times_.rend() && sum < integrationPeriod; ++it, ++walked) sum += *it;
  times_.erase(times_.begin(), times_.end() - static_cast<std::ptrdiff_t>(walked));
  fpsExact_ = walked > 0 && sum > 0 ? static_cast<float>(walked) / sum : 0;
  fps_ = static_cast<int>(std::lround(fpsExact_));
}

}  // namespace CorvaneTools::devtools
