#include "app/scenes/PlayScene.h"

#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/ui/Input.h"

namespace Keelhart::app {
namespace {

/// Presses the menu's play button once the root has shown the menu, then keeps the forward key held.
class PlayAtStart : public platform::Component {
 public:
  void Update() override {
    if (++frames_ < kMenuFrames) return;
    // As the player does: the menu's play button hides the menu and starts the level.
    auto* menu = CorvaneTools::ECSGame::Locations::MainMenuWindow::Find();
    if (!menu) return;
    menu->OnPlayPressed();
    platform::Input::KeyDown(platform::KeyCode::UpArrow);
    platform::SceneObject::Destroy(this);
  }

 private:
  static constexpr int kMenuFrames = 3;
  int frames_ = 0;
};

}  // namespace

void BuildPlayScene(platform::Engine& engine) {
  BuildGameScene(engine);
  engine.CreateObject("PlayAtStart")->AddComponent<PlayAtStart>();
}

}  // namespace Keelhart::app
