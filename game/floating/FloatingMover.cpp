/*
 * Turns a steering direction into a push on the rigid body and a heading request for the
 * FloatingRigidbody, which does the turning. Each Move pushes once, so the caller repeats it for
 * as long as it steers; the heading request stays until Move or Stop replaces it.
 */
#include "game/floating/FloatingMover.h"

#include "game/floating/FloatingRigidbody.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"

namespace Keelhart {

void FloatingMover::Awake() {
  _rigidbody = GetComponent<platform::Rigidbody>();
  _transform = &transform();
  floatingRigidbody = GetComponent<FloatingRigidbody>();
}

void FloatingMover::Move(const glm::vec3& direction) {
  if (!_rigidbody) _rigidbody = GetComponent<platform::Rigidbody>();
  if (!floatingRigidbody) floatingRigidbody = GetComponent<FloatingRigidbody>();
  if (platform::Rigidbody* rb = _rigidbody.get()) {
    const glm::vec3 v = rb->velocity();
    // Only the speed along the push is capped. At velocity (3, 0, 4) with direction (0, 0, 1) it
    // is 4, so a MaxSpeed of 5 still allows the push although the body moves at 5.
    const glm::vec3 along = platform::VectorMath::Project(v, direction);
    // Only a body already going fast enough this way is left alone; one going against it is pushed.
    if (!(glm::dot(v, direction) > 0 && glm::length(along) >= MaxSpeed)) {
      const platform::Engine& e = sceneObject().engine();
      // Move may run in a frame or in a physics step; the matching step time keeps the push per
      // second equal. MoveForce 5 over 0.02 s adds 0.1 m/s for a direction of length 1.
      const float dt = e.inFixedStep() ? e.fixedDeltaTime() : e.deltaTime();
      rb->AddForce(direction * MoveForce * dt, platform::ForceMode::VelocityChange);
    }
  }
  if (FloatingRigidbody* f = floatingRigidbody.get()) {
    f->desiredForward = direction;
    f->RotationSpeed = RotationSpeed;
  }
}

void FloatingMover::Stop() {
  if (!floatingRigidbody) floatingRigidbody = GetComponent<FloatingRigidbody>();
  if (FloatingRigidbody* f = floatingRigidbody.get()) {
    // The physics heading, not the interpolated drawn one (a step behind).
    const platform::Rigidbody* rb = _rigidbody.get();
    f->desiredForward = rb ? rb->rotation() * glm::vec3(0, 0, 1) : (_transform ? _transform->forward() : transform().forward());
    f->RotationSpeed = 1;
  }
}

}  // namespace Keelhart
