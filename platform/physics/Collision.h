#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace platform {

class Collider;
class Rigidbody;

/// One point of a contact, as seen by the collider that receives the callback.
struct ContactPoint {
  glm::vec3 point{0.0f};   ///< world position, midway between the two surfaces
  glm::vec3 normal{0.0f};  ///< unit normal pointing from the other collider towards this one
  float separation = 0;    ///< negative while the surfaces overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter receives: the other side of a new contact. The pointers are valid for the
/// duration of the callback only.
struct Collision {
  Collider* collider = nullptr;    ///< the other collider
  Rigidbody* rigidbody = nullptr;  ///< the other collider's body, or null for a static collider
  /// This side's velocity minus the other side's, taken just before the step that made the contact.
  glm::vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;
};

}  // namespace platform
