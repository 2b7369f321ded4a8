#pragma once
namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "boats" developer scene: the tug and the ship on the water scene's river under a following
/// camera; after a few seconds the ship takes its fatal hits and sinks stern-up.
void BuildBoatsScene(platform::Engine& engine);
/// The same on the simple (opaque) water, with the foam made for it.
void BuildBoatsSimpleWaterScene(platform::Engine& engine);

}  // namespace Keelhart::app
