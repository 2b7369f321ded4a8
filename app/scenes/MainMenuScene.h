#pragma once

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "main-menu" developer scene: the level flow's UI (joystick area, game screen, window stack
/// with the main menu shown) over the water scene, for looking at the menu without a level.
void BuildMainMenuScene(platform::Engine& engine);
/// "rate-us": the rate-us prompt over that menu.
void BuildRateUsScene(platform::Engine& engine);

}  // namespace Keelhart::app
