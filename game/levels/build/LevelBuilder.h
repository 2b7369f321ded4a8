#pragma once
#include <utility>
#include <vector>

#include "game/levels/data/LevelDef.h"

namespace platform {
class SceneObject;
class Spline;
class Transform;
class Collider;
}  // namespace platform

namespace Keelhart {
class RiverWater;
class SplinePositioner;
}  // namespace Keelhart

namespace Keelhart::leveldata {

/// What BuildLevelScene made; every pointer lives under `root`.
struct BuiltLevel {
  platform::SceneObject* root = nullptr;
  RiverWater* river = nullptr;
  platform::Spline* spline = nullptr;
  SplinePositioner* positioner = nullptr;
  platform::Transform* shipSpawn = nullptr;
  platform::Transform* tugSpawn = nullptr;
  /// Carries a trigger BoxCollider.
  platform::SceneObject* finishTrigger = nullptr;
  platform::Transform* parkingPoint = nullptr;
  /// Each obstacle's object (with its static collider) and its damage, in file order. Their
  /// models are drawn together by `obstacleModels`.
  std::vector<std::pair<platform::SceneObject*, int>> obstacles;
  /// One per rig in file order, posed at the boats' starting centre plus the rig's offset.
  std::vector<platform::Transform*> cameraRigs;
  /// The land, the shore scatter and the decorations in one renderer.
  platform::SceneObject* banks = nullptr;
  /// The static walls along both banks and across the ends.
  platform::SceneObject* bankWalls = nullptr;
  platform::SceneObject* obstacleModels = nullptr;
};

/// Builds the level's scene objects under `root`: river spline and positioner, the water with
/// both materials, banks and their walls, decorations, obstacles, the finish trigger, parking
/// point, spawns and camera rigs. Game components are left to the caller.
BuiltLevel BuildLevelScene(platform::SceneObject& root, const LevelDef& def);

}  // namespace Keelhart::leveldata
