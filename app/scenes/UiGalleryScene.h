#pragma once
#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace Keelhart::app {

/// The "ui-gallery" developer scene: every widget of the UI kit, a message window and a yes/no
/// question over a dimmed background.
void BuildUiGalleryScene(platform::Engine& engine);
/// Adds the layout and event cost of the UI frames to the report.
void ReportUiGalleryScene(nlohmann::json& report);

}  // namespace Keelhart::app
