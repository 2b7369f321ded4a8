#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "window-over-level" developer scene: the "play" scene with a message window (a full-screen
/// dim, a large panel, a button) opened over the running level a few frames in, for measuring
/// what an end-of-level window costs to draw.
void BuildWindowOverLevelScene(platform::Engine& engine);
/// The scene's figures: whether the window is open and the draws of its canvas.
void ReportWindowOverLevelScene(nlohmann::json& report);

}  // namespace Keelhart::app
