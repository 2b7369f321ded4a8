#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneTools::devtools {

/// Named sections of code timed on one shared clock; ticks are 100 ns.
class StopWatchByName {
 public:
  struct Entry {
    std::string name;
    double ms = 0;
    int runs = 0;
  };
  /// A name may be started only once at a time; starting it again restarts it.
  static void Start(const std::string& name);
  static void Stop(const std::string& name);
  static void StopStart(const std::string& nameToStop, const std::string& nameToStart);
  [[nodiscard]] static bool IsStarted(const std::string& name);
  /// Total milliseconds, -1 for a name never stopped.
  [[nodiscard]] static double GetMs(const std::string& name);
  /// Largest total first.
  [[nodiscard]] static std::vector<Entry> GetData();
  /// One line "name seconds xruns" per entry.
  static void Log();
  static void Clear();
  /// For tests: the tick source (100 ns ticks); null restores the steady clock.
  static void SetTickSource(std::function<int64_t()> ticks);
};

}  // namespace CorvaneTools::devtools
