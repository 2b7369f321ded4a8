#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "soak" developer scene: the game scene with its main menu, where a payout of 250 starts
/// in the third frame, so that its coins burst, hang and fly into the counter (about 2.2 s to 4 s
/// after the start). Use it with --data-dir: the payout is saved like any other.
void BuildSoakScene(platform::Engine& engine);
/// The scene's figures: whether the effect plays and the coins in flight.
void ReportSoakScene(nlohmann::json& report);

}  // namespace Keelhart::app
