/*
 * Works out the screen margins afresh on each call, from the settings in the editor and from the
 * safe area elsewhere.
 */
#include "CorvaneTools/ui/ScreenSettings.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::ui {

const std::map<std::string, int32_t>& ScreenSettings::hardcodedNotchSize() {
  static const std::map<std::string, int32_t> table = {
      {"HUAWEI EML-L29", 100}, {"iPhone10,3", 90}, {"iPhone10,6", 90}, {"iPhone11,8", 90}, {"iPhone11,2", 90},
      {"iPhone11,6", 90},      {"iPhone12,1", 90}, {"iPhone12,5", 90}, {"iPhone12,3", 90}, {"iPhone12,8", 90},
  };
  return table;
}

ScreenMargins ScreenSettings::margins() {
  ScreenMargins m;
  if (platform::Application::isEditor()) {
    m = instance().marginsInEditor;
  } else {
    const platform::Rect safe = platform::Screen::safeArea();
    auto round = [](float v) { return static_cast<int32_t>(std::nearbyint(v)); };
    // The safe area's y runs upwards from the bottom: on a screen 2400 high, an area from 60 to
    // 2300 gives a top margin of 100 and a bottom margin of 60.
    m.topMargin = round(static_cast<float>(platform::Screen::height()) - safe.max().y);
    m.bottomMargin = round(safe.y);
    m.leftMargin = round(safe.x);
    m.rightMargin = round(static_cast<float>(platform::Screen::width()) - safe.max().x);
  }
  const auto& table = hardcodedNotchSize();
  // Comes last so that an exact device model match replaces the top margin from either branch; the
  // other margins are kept.
  if (auto it = table.find(platform::SystemInfo::deviceModel()); it != table.end()) m.topMargin = it->second;
  return m;
}

}  // namespace CorvaneTools::ui
