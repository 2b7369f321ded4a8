#pragma once

namespace platform {
class Engine;
}

namespace Keelhart {

inline constexpr int kStartupSceneIndex = 0;
inline constexpr int kGameSceneIndex = 1;

/// Registers the start-up scene (its loader loads the game scene at once) and the game scene.
void RegisterGameScenes(platform::Engine& engine);

/// Builds the game scene's objects: the root with its controllers.
void BuildGameScene(platform::Engine& engine);

}  // namespace Keelhart
