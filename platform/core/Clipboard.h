#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

/// The system clipboard when a window system is up; a clipboard of this process otherwise
/// (headless runs and tests).
class Clipboard {
 public:
  static void SetText(const std::string& text);
  /// None when there is nothing to paste.
  [[nodiscard]] static std::optional<std::string> GetText();

  /// Replaces where GetText reads (a replay gives back the recorded texts); null: the system.
  static void SetSource(std::function<std::optional<std::string>()> source);
  /// Sees every text GetText gives (a recorder keeps them); null: none.
  static void SetReadTap(std::function<void(const std::optional<std::string>&)> tap);
};

}  // namespace platform
