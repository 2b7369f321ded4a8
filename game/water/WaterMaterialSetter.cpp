/*
 * Checks both materials and finds the renderer and the tiling before it changes anything, so an
 * error leaves both as they were.
 */
#include "game/water/WaterMaterialSetter.h"

#include "game/water/GameConfig.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart {

void WaterMaterialSetter::Awake() {
  const std::string where = "WaterMaterialSetter on '" + sceneObject().name() + "'";
  if (materials.size() < 2 || !materials[0] || !materials[1]) {
    platform::Log::Error(where + " needs a simple and a realistic water material");
    return;
  }
  auto* renderer = sceneObject().GetComponentInChildren<platform::MeshRenderer>(true);
  auto* tiling = sceneObject().GetComponentInChildren<platform::SplineMeshTiling>(true);
  if (!renderer || !tiling) {
    platform::Log::Error(where + " finds no mesh renderer and mesh-tiling component below it");
    return;
  }
  // GameConfig::instance is read only here: it must be set before this Awake, or index 0 is used.
  const bool realistic = GameConfig::instance && GameConfig::instance->realisticWater;
  const std::shared_ptr<platform::Material>& m = materials[realistic ? 1 : 0];
  renderer->sharedMaterial = m;
  // The tiling gets the material by name, so both components show the same choice.
  tiling->material = m->name;
}

}  // namespace Keelhart
