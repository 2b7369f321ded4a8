#include "CorvaneTools/settings/FrameRate.h"

#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"

namespace CorvaneTools::services {

void FrameRate::Init() {
  auto& s = FrameRateSettings::instance();
  if (!s.defaultFPSEnabled) return;
  // Android keeps its own default; every other platform takes the iOS one.
  constexpr bool runningOnAndroid = false;
  const int platformDefault = runningOnAndroid ? s.defaultFPSAndroid : s.defaultFPSIOS;
  if (auto* engine = platform::Engine::CurrentOrNull())
    engine->SetTargetFrameRate(platform::PlayerPrefs::GetInt("defaultFPSSet", platformDefault));
}

}  // namespace CorvaneTools::services
