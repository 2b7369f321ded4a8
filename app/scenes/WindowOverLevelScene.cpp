#include "app/scenes/WindowOverLevelScene.h"

#include <cstdlib>
#include <string_view>

#include "CorvaneTools/views/Locations/EndLevelWindows.h"
#include "app/scenes/PlayScene.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"

namespace Keelhart::app {
namespace {

platform::Ref<platform::SceneObject> g_window;

/// Opens the win window (the lose window with KEELHART_WINDOW=lose) once the level plays (the play
/// scene starts it a few frames in).
class OpenWindowLater : public platform::Component {
 public:
  void Update() override {
    if (++frames_ < kFrames) return;
    using namespace CorvaneTools::ECSGame::Locations;
    // The real window, shown at once (an ended level waits a moment for it).
    const char* which = std::getenv("KEELHART_WINDOW");
    if (which && std::string_view(which) == "lose") {
      if (auto* w = CorvaneTools::ui::Window::Show<LoseLevelWindow>()) g_window = &w->sceneObject();
    } else if (auto* w = CorvaneTools::ui::Window::Show<WinLevelWindow>()) {
      g_window = &w->sceneObject();
    }
    platform::SceneObject::Destroy(this);
  }

 private:
  static constexpr int kFrames = 10;
  int frames_ = 0;
};

}  // namespace

void BuildWindowOverLevelScene(platform::Engine& engine) {
  BuildPlayScene(engine);
  engine.CreateObject("OpenWindowLater")->AddComponent<OpenWindowLater>();
}

void ReportWindowOverLevelScene(nlohmann::json& report) {
  platform::SceneObject* window = g_window.get();
  platform::Canvas* canvas = window ? window->GetComponentInParent<platform::Canvas>() : nullptr;
  if (canvas) canvas = canvas->rootCanvas();
  auto* cr = canvas ? canvas->GetComponent<platform::CanvasRenderer>() : nullptr;
  report["windowOverLevel"] = {{"open", window && window->activeInHierarchy()},
                               {"canvasBatches", cr ? cr->batchCount() : 0},
                               {"canvasDraws", cr ? cr->drawCount() : 0}};
}

}  // namespace Keelhart::app
