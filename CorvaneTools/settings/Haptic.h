#pragma once
#include <boost/describe.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

enum class HapticType { Light = 0, Medium = 1, Heavy = 2 };
BOOST_DESCRIBE_ENUM(HapticType, Light, Medium, Heavy)

class HapticSettings : public platform::SettingsScriptable<HapticSettings> {
 public:
  static constexpr const char* kSettingsName = "HapticSettings";
  bool availableInEditor = true;
  bool log = false;
  HapticType defaultType = HapticType::Medium;
  BOOST_DESCRIBE_CLASS(HapticSettings, (), (availableInEditor, log, defaultType), (), ())
};

/// Vibration feedback with the player's on/off choice ("VibroOn" in the key-value store).
class Haptic {
 public:
  /// Whether this device can vibrate; a desktop cannot.
  [[nodiscard]] static bool available();
  [[nodiscard]] static bool on();
  static void SetOn(bool on);
  [[nodiscard]] static HapticSettings& settings() { return HapticSettings::instance(); }
  static void Vibrate();
  static void Vibrate(HapticType type);
  /// Vibration length on Android: 40, 50 or 60 ms.
  [[nodiscard]] static int GetAndroidMS(HapticType type);
  /// How many vibrations reached the device (for tests and the developer panel).
  [[nodiscard]] static int vibrationsPlayed();
};

}  // namespace CorvaneTools::services
