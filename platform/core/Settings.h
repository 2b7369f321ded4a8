#pragma once
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace platform {

enum class SettingsLoad { Missing, Loaded, Refused };

namespace detail {
/// "line L, column C" of the 1-based byte offset `byte` in `text` (the end when past it).
inline std::string TextPosition(const std::string& text, size_t byte) {
  const size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace detail

/// Reads a settings asset file over `out`. A missing file leaves the defaults silently (Missing);
/// an unreadable, invalid or refused one (a type may check the values it read with
/// `bool Validate(std::string& error) const`) is reported with its path and leaves the defaults
/// too (Refused). The file is opened without blocking and read only when it is a regular file.
template <class T>
SettingsLoad LoadSettingsFile(const std::filesystem::path& path, T& out) {
  std::string text, error;
  const ReadFileStatus read = ReadRegularFile(path, text, error);
  if (read == ReadFileStatus::Missing) return SettingsLoad::Missing;
  if (read == ReadFileStatus::Failed) {
    Log::Error("Settings file " + error + "; using defaults");
    return SettingsLoad::Refused;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // Only where the fault is: the parser's own message quotes the text it read, and a settings
    // file may hold a password.
    Log::Error("Settings file " + path.string() + " is not valid JSON (" + detail::TextPosition(text, e.byte) +
               "); using defaults");
    return SettingsLoad::Refused;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("Settings file " + path.string() + " is not valid JSON (error " + std::to_string(e.id) + "); using defaults");
    return SettingsLoad::Refused;
  }
  T loaded = out;
  if (!json::FromJson(j, loaded, error)) {
    Log::Error("Settings file " + path.string() + ": " + error + "; using defaults");
    return SettingsLoad::Refused;
  }
  if constexpr (requires(const T& t, std::string& e) { t.Validate(e); }) {
    if (!loaded.Validate(error)) {
      Log::Error("Settings file " + path.string() + ": " + error + "; using defaults");
      return SettingsLoad::Refused;
    }
  }
  out = std::move(loaded);
  return SettingsLoad::Loaded;
}

/// One configuration object per type, loaded once at first use from
/// <assets>/settings/[<T::kSettingsFolder>/]<T::kSettingsName>.json over the constructor defaults.
template <class T>
class SettingsScriptable {
 public:
  static T& instance() {
    auto& slot = Slot();
    if (!slot) {
      slot = std::make_unique<T>();
      State() = LoadSettingsFile(path(), *slot);
      if (State() == SettingsLoad::Missing && path() != flatPath()) {
        // An asset left where older builds kept it still counts, so that the build does not
        // quietly run on defaults.
        State() = LoadSettingsFile(flatPath(), *slot);
        if (State() != SettingsLoad::Missing)
          Log::Warning("Settings file " + flatPath().string() + " belongs at " + path().string());
      }
    }
    return *slot;
  }
  static std::filesystem::path path() {
    std::filesystem::path folder = Application::assetsPath() / "settings";
    if constexpr (requires { T::kSettingsFolder; }) folder /= T::kSettingsFolder;
    return folder / (std::string(T::kSettingsName) + ".json");
  }
  /// Whether the asset was shipped: false when no file was found (a refused one was there).
  static bool found() {
    instance();
    return State() != SettingsLoad::Missing;
  }
  /// Forgets the loaded object; the next use loads the file again.
  static void Reload() { Slot().reset(); }
  /// Replaces the object with constructor defaults, without reading the file (for tests); it
  /// counts as a shipped asset.
  static T& UseDefaults() {
    Slot() = std::make_unique<T>();
    State() = SettingsLoad::Loaded;
    return *Slot();
  }

 private:
  static std::filesystem::path flatPath() {
    return Application::assetsPath() / "settings" / (std::string(T::kSettingsName) + ".json");
  }
  static std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> slot;
    return slot;
  }
  static SettingsLoad& State() {
    static SettingsLoad state = SettingsLoad::Missing;
    return state;
  }
};

}  // namespace platform
