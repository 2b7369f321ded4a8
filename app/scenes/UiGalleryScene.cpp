/*
 * Hands the scene over to the UI kit's gallery and reports its frame count with the mean and
 * longest layout and event times.
 */
#include "app/scenes/UiGalleryScene.h"

#include "CorvaneTools/ui/UiGallery.h"
#include "platform/core/Engine.h"

namespace Keelhart::app {

void BuildUiGalleryScene(platform::Engine& engine) { CorvaneTools::ui::UiGallery::Build(engine); }

void ReportUiGalleryScene(nlohmann::json& report) {
  const auto& s = CorvaneTools::ui::UiGallery::frameStats();
  report["ui"] = {{"frames", s.frames}, {"layoutAndEventsMs", s.meanMs()}, {"maxLayoutAndEventsMs", s.maxMs}};
}

}  // namespace Keelhart::app
