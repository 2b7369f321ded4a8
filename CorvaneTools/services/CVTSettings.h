#pragma once
#include <boost/describe.hpp>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// Framework-wide settings of the game.
class CVTSettings : public platform::SettingsScriptable<CVTSettings> {
 public:
  static constexpr const char* kSettingsName = "CVTSettings";
  /// The game's numeric id in the App Store.
  std::string appleAppId;

  BOOST_DESCRIBE_CLASS(CVTSettings, (), (appleAppId), (), ())
};

}  // namespace CorvaneTools::services
