#pragma once
#include <boost/describe.hpp>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// Framework-wide settings asset.
class CVTSettings : public platform::SettingsScriptable<CVTSettings> {
 public:
  static constexpr const char* kSettingsName = "CVTSettings";
  /// Seconds of real time that simulated network requests take outside release builds.
  float simulatedInternetDelay = 0.5f;
  /// The game's numeric id in the App Store.
  std::string appleAppId;

  bool Validate(std::string& error) const {
    if (!(simulatedInternetDelay >= 0 && simulatedInternetDelay <= 60)) {
      error = "field 'simulatedInternetDelay' should be between 0 and 60 seconds";
      return false;
    }
    return true;
  }
  BOOST_DESCRIBE_CLASS(CVTSettings, (), (simulatedInternetDelay, appleAppId), (), ())
};

}  // namespace CorvaneTools::services
