/*
 * Moves the engine on from the start-up scene to the game scene.
 */
#include "game/scenes/Loader.h"

#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void Loader::Awake() { sceneObject().engine().LoadScene(kGameSceneIndex); }

}  // namespace Keelhart
