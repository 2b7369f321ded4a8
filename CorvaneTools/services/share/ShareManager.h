#pragma once
#include <functional>
#include <optional>
#include <string>

namespace CorvaneTools::services {

/// What goes to the platform's share sheet.
struct ShareRequest {
  std::string text;
  /// Set only for a title that is not empty, as is the subject.
  std::optional<std::string> title;
  std::optional<std::string> subject;
};

/// Hands a text to the platform's share sheet. The desktop has none: there the in-game
/// ShareNativeWindow stands in, and OK also puts the text on the clipboard.
class ShareManager {
 public:
  using OnResponse = std::function<void(bool shared)>;
  /// A platform share sheet: shows the request and reports whether something was shared.
  using ShareSheet = std::function<void(const ShareRequest& request, OnResponse onResult)>;

  static void Share(const std::string& text);
  static void Share(const std::string& text, const std::string& title);
  static void Share(const std::string& text, OnResponse onResponse);
  /// onResponse (may be empty) learns whether something was shared.
  static void Share(const std::string& text, const std::string& title, OnResponse onResponse);
  /// The exchange through the in-game ShareNativeWindow, on the current engine's main loop.
  static void ShowEmulation(const std::string& text, const std::string& title, OnResponse onResponse);

  /// Replaces the share sheet (a platform port, tests); empty: the desktop's emulation.
  static void SetShareSheet(ShareSheet sheet);
};

}  // namespace CorvaneTools::services
