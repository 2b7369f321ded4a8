#pragma once
#include <boost/describe.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::devtools {

/// The framework's debug settings asset.
class DebugSettings : public platform::SettingsScriptable<DebugSettings> {
 public:
  static constexpr const char* kSettingsName = "DebugSettings";

  /// The developers' speed multiplier.
  [[nodiscard]] float timeSpeed() const { return _timeSpeed; }
  /// Stores a different value and re-applies the engine's time scale; the same value does nothing.
  /// With local keeping on, the value is also written to the data folder.
  void SetTimeSpeed(float value);

  /// The file in the persistent data folder that keeps the speed on the developer's machine.
  static constexpr const char* kLocalFileName = "DebugSettings.json";
  /// Turns on keeping the speed across runs on this machine and reads the kept one; never in
  /// release builds. Only the interactive game turns it on: tests and deterministic runs don't.
  static void KeepLocally();
  static inline bool keptLocally = false;

  float _timeSpeed = 1;
  BOOST_DESCRIBE_CLASS(DebugSettings, (), (_timeSpeed), (), ())
};

}  // namespace CorvaneTools::devtools
