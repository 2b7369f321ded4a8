#pragma once
#include <boost/describe.hpp>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::ECSGame {

/// The version index of the saved data, raised when the saved types change. The asset ships
/// with the program (assets/settings); without it the index is 0.
class DataVersion : public platform::SettingsScriptable<DataVersion> {
 public:
  static constexpr const char* kSettingsName = "DataVersion";
  int _versionInd = 1;
  [[nodiscard]] int versionInd() const { return found() ? _versionInd : 0; }
  /// A negative index is refused: -1 in a save's header reads as a failed check.
  bool Validate(std::string& error) const {
    if (_versionInd >= 0) return true;
    error = "_versionInd " + std::to_string(_versionInd) + " is negative";
    return false;
  }
  BOOST_DESCRIBE_CLASS(DataVersion, (), (_versionInd), (), ())
};

}  // namespace CorvaneTools::ECSGame
