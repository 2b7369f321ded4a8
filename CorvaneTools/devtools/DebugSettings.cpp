#include "CorvaneTools/devtools/DebugSettings.h"

#include "CorvaneTools/ECSGame/GameTime.h"

namespace CorvaneTools::devtools {

void DebugSettings::SetTimeSpeed(float value) {
  if (value == timeSpeed_) return;
  timeSpeed_ = value;
  ECSGame::GameTime::UpdateEngineTimeSpeed();
}

}  // namespace CorvaneTools::devtools
