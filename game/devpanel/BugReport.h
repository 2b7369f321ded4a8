#pragma once
#include <functional>
#include <optional>
#include <string>

#include "CorvaneTools/ui/ValueRoutine.h"

namespace Keelhart {

/// "send bug report" of the developer panel: the recording of the run's latest minutes, the
/// captured logs and the save go to the developers by e-mail, as three attachments.
class BugReport {
 public:
  static constexpr const char* kButtonName = "SendBugReport";
  static constexpr const char* kButtonText = "send bug report";

  /// Hands the recording's bytes, or none and why, to its argument (at once or after the frame).
  using RecordingSource =
      std::function<void(std::function<void(std::optional<std::string> bytes, const std::string& error)>)>;
  /// The running game's ring of recent recording (none: the report goes without one, saying so).
  static void SetRecordingSource(RecordingSource source);
  [[nodiscard]] static bool hasRecordingSource();

  /// Gathers the three files and sends them; yields the send's result (empty on success).
  static CorvaneTools::ui::ValueRoutine<std::string> Send();
};

}  // namespace Keelhart
