#pragma once
#include "CorvaneTools/views/Locations/MainMenuWindow.h"

namespace Keelhart {

/// The game's main menu; the window stack finds it as the framework's MainMenuWindow.
class KeelhartMainMenuWindow : public CorvaneTools::ECSGame::Locations::MainMenuWindow {};

}  // namespace Keelhart
