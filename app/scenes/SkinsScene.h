#pragma once

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "skins" developer scene: the game scene with the skins window opened from the menu's skins
/// button, over a world where the player owns three tug skins and has money for the next one.
void BuildSkinsScene(platform::Engine& engine);
/// The "skins-unlock" developer scene: the game scene with a completed progress skin offered by its
/// unlock window.
void BuildSkinsUnlockScene(platform::Engine& engine);
/// The "skins-play" developer scene: the "play" scene with the steamer skin on the tug.
void BuildSkinsPlayScene(platform::Engine& engine);

}  // namespace Keelhart::app
