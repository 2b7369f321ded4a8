#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace platform {

/// Reads a settings asset file over `out`. A missing file leaves the defaults silently; an
/// unreadable or invalid one is reported with its path and leaves the defaults too.
template <class T>
bool LoadSettingsFile(const std::filesystem::path& path, T& out) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!std::filesystem::is_regular_file(path, ec) || !in) {
    Log::Error("Settings file " + path.string() + " cannot be read; using defaults");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    Log::Error("Settings file " + path.string() + " is not valid JSON (" + e.what() + "); using defaults");
    return false;
  }
  T loaded = out;
  std::string error;
  if (!json::FromJson(j, loaded, error)) {
    Log::Error("Settings file " + path.string() + ": " + error + "; using defaults");
    return false;
  }
  out = std::move(loaded);
  return true;
}

/// One configuration object per type, loaded once at first use from
/// <assets>/settings/<T::kSettingsName>.json over the constructor defaults.
template <class T>
class SettingsScriptable {
 public:
  static T& instance() {
    auto& slot = Slot();
    if (!slot) {
      slot = std::make_unique<T>();
      LoadSettingsFile(path(), *slot);
    }
    return *slot;
  }
  static std::filesystem::path path() {
    return Application::assetsPath() / "settings" / (std::string(T::kSettingsName) + ".json");
  }
  /// Forgets the loaded object; the next use loads the file again.
  static void Reload() { Slot().reset(); }
  /// Replaces the object with constructor defaults, without reading the file (for tests).
  static T& UseDefaults() {
    Slot() = std::make_unique<T>();
    return *Slot();
  }

 private:
  static std::unique_ptr<T>& Slot() {
    static std::unique_ptr<T> slot;
    return slot;
  }
};

}  // namespace platform
