#pragma once
#include "CorvaneTools/views/Locations/PauseWindow.h"

namespace Keelhart {

/// The game's pause window; the window stack finds it as the framework's PauseWindow.
class KeelhartPauseWindow : public CorvaneTools::ECSGame::Locations::PauseWindow {};

}  // namespace Keelhart
