#include "app/scenes/MainMenuScene.h"

#include "app/scenes/WaterScene.h"
#include "game/levels/flow/KeelhartMainMenuWindow.h"
#include "game/rateus/KeelhartRateApp.h"
#include "game/levels/flow/LevelFlowUi.h"
#include "game/ui/KeelhartWindows.h"
#include "platform/core/Engine.h"

namespace Keelhart::app {
namespace {

/// Shows the menu once the scene is awake (there is no root here to do it).
class ShowMenuAtStart : public platform::Component {
 public:
  void Start() override {
    if (auto* w = CorvaneTools::ui::Window::Get<KeelhartMainMenuWindow>()) w->SetShown(true);
    platform::SceneObject::Destroy(this);
  }
};

/// Opens the rate-us prompt over the menu.
class ShowRateUsAtStart : public platform::Component {
 public:
  void Start() override {
    CorvaneTools::ui::Window::Show<KeelhartRateUsWindow>(&KeelhartRateUsWindow::WindowTemplate());
    platform::SceneObject::Destroy(this);
  }
};

}  // namespace

void BuildRateUsScene(platform::Engine& engine) {
  BuildMainMenuScene(engine);
  engine.CreateObject("RateUs")->AddComponent<ShowRateUsAtStart>();
}

void BuildMainMenuScene(platform::Engine& engine) {
  BuildWaterScene(engine);
  LevelFlowUi ui = LevelFlowUi::Build(engine);
  ui.windows->sceneObject().AddComponent<ShowMenuAtStart>();
}

}  // namespace Keelhart::app
