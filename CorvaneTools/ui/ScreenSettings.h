#pragma once
#include <boost/describe.hpp>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::ui {

/// Screen margins in pixels.
struct ScreenMargins {
  int32_t topMargin = 0;
  int32_t bottomMargin = 0;
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  bool operator==(const ScreenMargins&) const = default;
};
BOOST_DESCRIBE_STRUCT(ScreenMargins, (), (topMargin, bottomMargin, leftMargin, rightMargin))

/// Where the notch and rounded corners are: from the platform's safe area, with the top margin of
/// devices whose safe area is known to be wrong taken from a fixed table.
class ScreenSettings : public platform::SettingsScriptable<ScreenSettings> {
 public:
  static constexpr const char* kSettingsName = "ScreenSettings";
  /// The margins inside the authoring tools.
  ScreenMargins marginsInEditor;
  BOOST_DESCRIBE_CLASS(ScreenSettings, (), (marginsInEditor), (), ())

  /// Device model -> top margin in pixels.
  static const std::map<std::string, int32_t>& hardcodedNotchSize();
  [[nodiscard]] static ScreenMargins margins();
  /// The top margin.
  [[nodiscard]] static int32_t notchHeight() { return margins().topMargin; }
};

}  // namespace CorvaneTools::ui
