#pragma once
#include <boost/describe.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// The default frame rate of the platform, or the stored choice.
struct FrameRate {
  static constexpr int HighFPS = 60;
  static constexpr int LowFPS = 30;
  static void Init();
};

class FrameRateSettings : public platform::SettingsScriptable<FrameRateSettings> {
 public:
  static constexpr const char* kSettingsName = "FrameRateSettings";
  bool defaultFPSEnabled = true;
  int defaultFPSAndroid = 30;
  int defaultFPSIOS = 60;
  BOOST_DESCRIBE_CLASS(FrameRateSettings, (), (defaultFPSEnabled, defaultFPSAndroid, defaultFPSIOS), (), ())
};

}  // namespace CorvaneTools::services
