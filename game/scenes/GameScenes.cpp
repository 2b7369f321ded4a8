#include "game/scenes/GameScenes.h"

#include "game/root/KeelhartRoot.h"
#include "game/scenes/Loader.h"
#include "platform/core/Engine.h"

namespace Keelhart {

void BuildGameScene(platform::Engine& engine) {
  platform::SceneObject* root = engine.CreateObject("KeelhartRoot");
  root->AddComponent<KeelhartRoot>();
}

void RegisterGameScenes(platform::Engine& engine) {
  engine.RegisterScene(kStartupSceneIndex, "Startup", [](platform::Engine& e) {
    e.CreateObject("Loader")->AddComponent<Loader>();
  });
  engine.RegisterScene(kGameSceneIndex, "Game", BuildGameScene);
}

}  // namespace Keelhart
