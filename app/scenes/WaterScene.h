#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "water" developer scene: a 360 m S-shaped river between sandy, grassy banks, with a heavy
/// and a light box floating on it and a third box paused (kinematic) on the water, seen from a
/// raised camera.
void BuildWaterScene(platform::Engine& engine);

/// Adds every floating body with its position, WaterHeight and underWater to the report.
void ReportWaterScene(nlohmann::json& report);

}  // namespace Keelhart::app
