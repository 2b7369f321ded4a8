#include "app/scenes/UiGalleryScene.h"

#include <memory>

#include "CorvaneTools/ui/UiGallery.h"
#include "platform/core/Engine.h"
#include "platform/render/InputPump.h"
#include "platform/ui/ScriptedInput.h"

namespace Keelhart::app {

void BuildUiGalleryScene(platform::Engine& engine) {
  if (!engine.headless()) {
    // Touches, the mouse and keys reach the UI through the input state; the window's events come
    // from a pump of our own, wrapped by the backend that feeds that state.
    static std::unique_ptr<platform::InputPump> pump;
    static std::unique_ptr<platform::SdlInputBackend> input;
    if (!input) {
      pump = std::make_unique<platform::InputPump>();
      input = std::make_unique<platform::SdlInputBackend>(pump.get(), &pump->events());
    }
    engine.SetInputBackend(input.get());
  }
  CorvaneTools::ui::UiGallery::Build(engine);
}

void ReportUiGalleryScene(nlohmann::json& report) {
  const auto& s = CorvaneTools::ui::UiGallery::frameStats();
  report["ui"] = {{"frames", s.frames}, {"layoutAndEventsMs", s.meanMs()}, {"maxLayoutAndEventsMs", s.maxMs}};
}

}  // namespace Keelhart::app
