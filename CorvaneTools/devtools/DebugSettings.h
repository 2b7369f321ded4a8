#pragma once
#include <boost/describe.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::devtools {

/// The framework's debug settings asset.
class DebugSettings : public platform::SettingsScriptable<DebugSettings> {
 public:
  static constexpr const char* kSettingsName = "DebugSettings";

  /// The developers' speed multiplier.
  [[nodiscard]] float timeSpeed() const { return timeSpeed_; }
  /// Stores a different value and re-applies the engine's time scale; the same value does nothing.
  void SetTimeSpeed(float value);

  float timeSpeed_ = 1;
  BOOST_DESCRIBE_CLASS(DebugSettings, (), (timeSpeed_), (), ())
};

}  // namespace CorvaneTools::devtools
