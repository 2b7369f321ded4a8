#pragma once
#include "CorvaneTools/views/Locations/EndLevelWindows.h"

namespace Keelhart {

/// The game's win window; the window stack finds it as the framework's WinLevelWindow.
class KeelhartWinLevelWindow : public CorvaneTools::ECSGame::Locations::WinLevelWindow {};
/// The game's lose window; the window stack finds it as the framework's LoseLevelWindow.
class KeelhartLoseLevelWindow : public CorvaneTools::ECSGame::Locations::LoseLevelWindow {};

}  // namespace Keelhart
