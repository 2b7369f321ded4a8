#pragma once
#include <boost/describe.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneTools/ui/ValueRoutine.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace CorvaneTools::devtools {

/// One captured log line.
struct LogEntry {
  std::string logString;
  std::string stackTrace;
  platform::LogType type = platform::LogType::Log;
  /// Tells apart entries of the same text: the capturer numbers them from 1 (0: not captured).
  uint64_t id = 0;

  [[nodiscard]] bool isError() const { return type == platform::LogType::Error || type == platform::LogType::Exception; }
  /// "Type:message\nstack".
  [[nodiscard]] std::string ToString() const;
};

/// Keeps the running game's log lines in memory for testers who cannot read the device's log.
/// Errors and other lines are bounded separately, so a flood of one never pushes out the other.
/// Within each bound the first lines of the run (up to `firstLogsCount`/`firstErrorsCount`, and at
/// most half the bound) are kept for good and the rest roll: a run's start and its latest lines
/// both stay readable. One per process: made on first use, survives scene loads.
class LogsCapturer : public platform::Component {
 public:
  static constexpr const char* kObjectName = "LogsCapturer";

  std::vector<platform::LogType> capturedTypes{platform::LogType::Error, platform::LogType::Exception,
                                               platform::LogType::Assert, platform::LogType::Log};
  int32_t firstLogsCount = 20;
  int32_t lastLogsCount = 40;
  int32_t firstErrorsCount = 10;
  int32_t lastErrorsCount = 10;
  /// Oldest first.
  std::vector<LogEntry> capturedLogs;

  /// The capturer, made on a new object in the running engine if there is none.
  static LogsCapturer* instance();
  static LogsCapturer* existing() { return instance_; }

  /// ("N Logs", every entry as "Type:message\nstack\n\n").
  [[nodiscard]] std::pair<std::string, std::string> GetAllLogsString() const;
  void ClearLogs() { capturedLogs.clear(); }
  /// The e-mail title made from "N Logs", a line break and every entry, to the clipboard.
  void CopyAllLogs() const;
  /// Sends every entry to the developers; yields the empty text on success, else the error text.
  [[nodiscard]] ui::ValueRoutine<std::string> EmailLogs() const;

  void Awake() override;
  void OnDestroy() override;

  /// The log type's name ("Error", "Assert", "Warning", "Log", "Exception").
  [[nodiscard]] static const char* TypeName(platform::LogType type);

 private:
  void Capture(const std::string& text, const std::string& stack, platform::LogType type);
  static inline LogsCapturer* instance_ = nullptr;
  uint64_t token_ = 0;
  uint64_t lastId_ = 0;
  bool subscribed_ = false;
};

}  // namespace CorvaneTools::devtools
