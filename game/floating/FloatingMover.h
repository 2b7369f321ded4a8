#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

class FloatingRigidbody;

/// Steering of a floating body: a push along a direction with a speed cap, and the heading.
class FloatingMover : public platform::Component {
 public:
  platform::Ref<platform::Rigidbody> _rigidbody;
  platform::Transform* _transform = nullptr;
  platform::Ref<FloatingRigidbody> floatingRigidbody;
  /// No push while the speed along the push direction is at least this.
  float MaxSpeed = 5;
  /// Velocity change per second of pushing.
  float MoveForce = 5;
  /// Turn rate handed to the floating body while moving.
  float RotationSpeed = 3;

  /// One push along `direction` (its length scales the push) and a heading request.
  void Move(const glm::vec3& direction);
  /// Asks to keep the current heading; the body coasts.
  void Stop();

  void Awake() override;
};

}  // namespace Keelhart
