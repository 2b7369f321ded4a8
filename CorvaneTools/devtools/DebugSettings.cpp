/*
 * Changes the developers' game speed and, when local keeping is on, carries it from one run to the
 * next in a JSON file. During static initialization the game clock is handed a function that reads
 * the speed from the settings instance. KeepLocally has to run before SetTimeSpeed for a change to
 * be written.
 */
#include "CorvaneTools/devtools/DebugSettings.h"

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::devtools {
namespace {
const bool g_debug_settings_kept_locallyReset = platform::ProcessState::RegisterLastingReset("debug settings kept locally", [] {
  DebugSettings::keptLocally = false;
});
// The game clock reads the developers' speed from here.
const bool g_developerSpeedHook = (ECSGame::GameTime::developerSpeed = [] { return DebugSettings::instance().timeSpeed(); }, true);
}  // namespace

namespace {
std::filesystem::path LocalPath() { return platform::Application::persistentDataPath() / DebugSettings::kLocalFileName; }
}  // namespace

void DebugSettings::SetTimeSpeed(float value) {
  if (value == _timeSpeed) return;
  _timeSpeed = value;
  if (keptLocally && !services::BuildMode::release()) {
    const std::string text = platform::json::ToJson(*this).dump();
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(LocalPath().parent_path(), ec);
    // A failed write only warns; the new speed still takes effect below.
    if (!ECSGame::AtomicFile::Replace(LocalPath(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
      platform::Log::Warning("The game speed is not kept for the next run: " + error);
  }
  ECSGame::GameTime::UpdateEngineTimeSpeed();
}

void DebugSettings::KeepLocally() {
  if (services::BuildMode::release()) return;
  // Set before the load, so a missing or unreadable file still lets later changes be saved.
  keptLocally = true;
  DebugSettings kept = instance();
  // Zero marks the field as absent; otherwise the copied current speed would pass for a loaded
  // one.
  kept._timeSpeed = 0;
  if (platform::LoadSettingsFile(LocalPath(), kept) != platform::SettingsLoad::Loaded) return;
  if (kept._timeSpeed == 0) {
    // A file kept before the field had its proper name still gives its speed.
    std::string text, error;
    if (platform::ReadRegularFile(LocalPath(), text, error) == platform::ReadFileStatus::Ok) {
      const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_object() && j.contains("timeSpeed_") && j["timeSpeed_"].is_number())
        kept._timeSpeed = j["timeSpeed_"].get<float>();
    }
  }
  // Out-of-range speeds leave the current one: 4 is taken, 0 and 250 are not. Assigning the field
  // directly avoids writing the file back.
  if (kept._timeSpeed > 0 && kept._timeSpeed <= 100) instance()._timeSpeed = kept._timeSpeed;
}

}  // namespace CorvaneTools::devtools
