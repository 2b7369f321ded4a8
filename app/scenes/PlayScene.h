#pragma once

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "play" developer scene: the game scene with its first level started from the menu's play button a few
/// frames in and the tug pushed forward by a held key, for measuring a playing level's frame.
void BuildPlayScene(platform::Engine& engine);

}  // namespace Keelhart::app
