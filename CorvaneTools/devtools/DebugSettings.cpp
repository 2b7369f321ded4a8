/*
 * Holds the developers' speed multiplier and can carry it between runs in a local JSON file.
 * KeepLocally reads that file and turns on the writing that SetTimeSpeed does later.
 */
#include "CorvaneTools/devtools/DebugSettings.h"

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"
#include "CorvaneTools/services/BuildMode.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace CorvaneTools::devtools {

namespace {
std::filesystem::path LocalPath() { return platform::Application::persistentDataPath() / DebugSettings::kLocalFileName; }
}  // namespace

void DebugSettings::SetTimeSpeed(float value) {
  if (value == timeSpeed_) return;
  timeSpeed_ = value;
  if (keptLocally && !services::BuildMode::release()) {
    const std::string text = platform::json::ToJson(*this).dump();
    std::string error;
    std::error_code ec;
    std::filesystem::create_directories(LocalPath().parent_path(), ec);
    if (!ECSGame::AtomicFile::Replace(LocalPath(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error))
      platform::Log::Warning("The game speed is not kept for the next run: " + error);
  }
  // A failed write only logs a warning, so the new speed still takes effect for this run.
  ECSGame::GameTime::UpdateEngineTimeSpeed();
}

void DebugSettings::KeepLocally() {
  if (services::BuildMode::release()) return;
  keptLocally = true;
  // The file is loaded into a copy, so the live speed changes only after a successful load gives a
  // value above 0 and up to 100. A kept 0 or 250 is ignored.
  DebugSettings kept = instance();
  if (platform::LoadSettingsFile(LocalPath(), kept) == platform::SettingsLoad::Loaded && kept.timeSpeed_ > 0 &&
      kept.timeSpeed_ <= 100)
    instance().timeSpeed_ = kept.timeSpeed_;
}

}  // namespace CorvaneTools::devtools
