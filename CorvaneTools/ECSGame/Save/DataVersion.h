#pragma once
#include <boost/describe.hpp>

#include "platform/core/Settings.h"

namespace CorvaneTools::ECSGame {

/// The version index of the saved data, raised when the saved types change.
class DataVersion : public platform::SettingsScriptable<DataVersion> {
 public:
  static constexpr const char* kSettingsName = "DataVersion";
  int _versionInd = 1;
  [[nodiscard]] int versionInd() const { return _versionInd; }
  BOOST_DESCRIBE_CLASS(DataVersion, (), (_versionInd), (), ())
};

}  // namespace CorvaneTools::ECSGame
