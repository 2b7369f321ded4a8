#pragma once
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
};

}  // namespace platform
