#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "render-test" developer scene: lit procedural models in fog, a particle burst, playing
/// clips under a perspective camera, and a text line drawn on top by a second camera.
void BuildRenderTestScene(platform::Engine& engine);

/// Adds the scene's own counts (renderers, live particles, clip state) to the report.
void ReportRenderTestScene(nlohmann::json& report);

}  // namespace Keelhart::app
