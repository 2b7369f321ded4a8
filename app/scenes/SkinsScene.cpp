#include "app/scenes/SkinsScene.h"

#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "app/scenes/PlayScene.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"

namespace Keelhart::app {
namespace {

constexpr int kDuck = 5;
/// The look the "skins-play" tug wears: the steamer, whose funnel reads well from the play camera.
constexpr int kPlaySkin = 2;

/// Once the root has shown the menu: gives the player a collection (and money), then optionally
/// opens the skins window as the skins button does.
class PrepareSkins : public platform::Component {
 public:
  bool openWindow = true;
  void Update() override {
    if (++frames_ < kMenuFrames) return;
    KeelhartRoot* root = KeelhartRoot::instance;
    auto* skins = root ? root->Get<KeelhartMoneySkinController>() : nullptr;
    auto* menu = CorvaneTools::ECSGame::Locations::MainMenuWindow::Find();
    if (!skins || !menu) return;
    if (openWindow) {
      for (int skin : {3, kDuck, 2}) skins->UnlockSkin(skin);
      root->money->AddMoney(2000 - root->money->PlayerMoneyController::amount(), false);
      menu->OnCustomizationPressed();
    } else {
      skins->UnlockSkin(kPlaySkin);
    }
    platform::SceneObject::Destroy(this);
  }

 private:
  static constexpr int kMenuFrames = 2;
  int frames_ = 0;
};

}  // namespace

void BuildSkinsScene(platform::Engine& engine) {
  BuildGameScene(engine);
  engine.CreateObject("PrepareSkins")->AddComponent<PrepareSkins>();
}

/// Once the root has shown the menu: completes the progress skin and opens its unlock window.
class OfferProgressSkin : public platform::Component {
 public:
  void Update() override {
    if (++frames_ < 2) return;
    KeelhartRoot* root = KeelhartRoot::instance;
    auto* progress = root ? root->Get<KeelhartProgressSkinController>() : nullptr;
    if (!progress) return;
    progress->GiveProgress(100);
    CorvaneTools::ECSGame::UnlockProgressSkinWindow::Show();
    platform::SceneObject::Destroy(this);
  }

 private:
  int frames_ = 0;
};

void BuildSkinsUnlockScene(platform::Engine& engine) {
  BuildGameScene(engine);
  engine.CreateObject("OfferProgressSkin")->AddComponent<OfferProgressSkin>();
}

void BuildSkinsPlayScene(platform::Engine& engine) {
  BuildPlayScene(engine);
  engine.CreateObject("PrepareSkins")->AddComponent<PrepareSkins>()->openWindow = false;
}

}  // namespace Keelhart::app
