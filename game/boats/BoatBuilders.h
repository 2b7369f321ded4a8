#pragma once
#include <glm/glm.hpp>

namespace platform {
class SceneObject;
}

namespace Keelhart {

/// Builds the ship at `position` (on the water plane), heading `yawDegrees` about up (0: along +z):
/// body, colliders, floating, propulsion, hit points, parking, hull skins (the liner that breaks and
/// sinks is the active one) and foam. The level still assigns the river (the level view does).
platform::SceneObject* BuildShip(platform::SceneObject* parent, glm::vec3 position, float yawDegrees);

/// Builds the player's tug: body, collider, floating, steering, view and foam.
platform::SceneObject* BuildTug(platform::SceneObject* parent, glm::vec3 position, float yawDegrees);

/// The boats' shared settings on one object: tug and ship tuning and the effects manager with the
/// contact-particle template.
platform::SceneObject* BuildBoatSettings(platform::SceneObject* parent);

}  // namespace Keelhart
