#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// A stand-in for the game scene while it is being put together: the root with its controllers,
/// the level-flow UI with a full-screen joystick that steers the tug, and one location per
/// authored level file, built when the levels view shows it.
void BuildPlayScene(platform::Engine& engine);
void ReportPlayScene(nlohmann::json& report);

}  // namespace Keelhart::app
