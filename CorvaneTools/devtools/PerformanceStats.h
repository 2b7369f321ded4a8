#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace CorvaneTools::devtools {

/// The process's own memory figures on Linux, in bytes; a figure the system does not give is empty.
struct ProcessMemory {
  std::optional<int64_t> resident;       ///< VmRSS
  std::optional<int64_t> virtualSize;    ///< VmSize
  std::optional<int64_t> data;           ///< VmData (heap and stacks)
  std::optional<int64_t> code;           ///< VmExe
  std::optional<int64_t> libraries;      ///< VmLib
  std::optional<int64_t> peakResident;   ///< VmHWM

  /// Reads the "Key:  123 kB" lines of /proc/self/status; unknown or malformed lines are skipped.
  [[nodiscard]] static ProcessMemory FromStatus(const std::string& text);
  /// Fills what the status lacks from /proc/self/statm ("size resident shared text lib data dt", pages).
  void AddStatm(const std::string& text, int64_t pageSize);
  /// This process, now.
  [[nodiscard]] static ProcessMemory Read();
};

/// Busy and total time of the first "cpu" line of /proc/stat.
struct CpuTimes {
  uint64_t busy = 0;
  uint64_t total = 0;
  [[nodiscard]] static std::optional<CpuTimes> Parse(const std::string& procStat);
};

/// System CPU usage in percent between two readings of /proc/stat: -1 when it cannot be read.
class CpuUsageReader {
 public:
  float Read(const std::optional<CpuTimes>& now);
  float ReadSystem();

 private:
  std::optional<CpuTimes> last_;
};

/// The process's own CPU time against real time, in percent of all processors.
class ProcessCpuUsageReader {
 public:
  float Read(double processSeconds, double realSeconds, unsigned processors);
  float ReadProcess(double realSeconds);

 private:
  std::optional<std::pair<double, double>> last_;
};

/// "12.34mb", or "N/A" without a figure.
[[nodiscard]] std::string MegabytesText(std::optional<int64_t> bytes);

/// Frames per second over the last `integrationPeriod` of real time, refreshed every `updateInterval`.
class FpsCounter {
 public:
  float updateInterval = 1;
  float integrationPeriod = 3;
  void AddFrame(float unscaledDt);
  [[nodiscard]] float fpsExact() const { return fpsExact_; }
  [[nodiscard]] int fps() const { return fps_; }
  [[nodiscard]] std::string text() const { return "FPS=" + std::to_string(fps_); }

 private:
  std::deque<float> times_;
  float sinceUpdate_ = 0;
  float fpsExact_ = 0;
  int fps_ = 0;
};

}  // namespace CorvaneTools::devtools
