/*
 * Copies the contact template under the manager's own object and moves the copy to the hit;
 * without a template nothing plays.
 */
#include "game/boats/EffectsManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Template.h"

namespace Keelhart {

void EffectsManager::PlayContactParticles(const glm::vec3& position) {
  if (!contactParticles) return;
  if (platform::SceneObject* copy = sceneObject().engine().Instantiate(*contactParticles, &sceneObject()))
    copy->transform().SetPosition(position);
}

}  // namespace Keelhart
