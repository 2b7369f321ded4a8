#include "game/boats/ShipMover.h"

#include "game/boats/ShipConfig.h"
#include "game/floating/FloatingRigidbody.h"
#include "platform/core/Engine.h"
#include "platform/core/VectorMath.h"

namespace Keelhart {

void ShipMover::Awake() {
  _rigidbody = GetComponent<platform::Rigidbody>();
  floatingRigidbody = GetComponent<FloatingRigidbody>();
}

void ShipMover::Start() {
  if (ShipConfig* c = ShipConfig::instance) configToken_ = c->ValuesChanged.Subscribe([this] { OnConfigChanged(); });
  OnConfigChanged();
}

void ShipMover::OnDestroy() {
  if (ShipConfig* c = ShipConfig::instance) c->ValuesChanged.Unsubscribe(configToken_);
}

void ShipMover::OnConfigChanged() {
  const ShipConfig* c = ShipConfig::instance;
  if (!c) return;
  if (platform::Rigidbody* rb = _rigidbody.get()) rb->SetMass(c->mass);
  // A stopped ship (parking by hand) stays stopped when the tuning changes.
  if (stopped_) return;
  MaxSpeed = c->maxSpeed;
  moveForce = c->moveForce;
}

void ShipMover::MoveForward() {
  // The body's own heading: the drawn transform is interpolated a step behind the physics, and
  // asking for that older heading would undo every turn the tug or a collision gives the ship.
  const platform::Rigidbody* rb = _rigidbody.get();
  Move(rb ? rb->rotation() * glm::vec3(0, 0, 1) : transform().forward(), moveForce);
}

void ShipMover::Stop() {
  stopped_ = true;
  MaxSpeed = 0;
  moveForce = 0;
}

void ShipMover::Move(const glm::vec3& direction, float MoveForce) {
  if (platform::Rigidbody* rb = _rigidbody.get()) {
    const glm::vec3 v = rb->velocity();
    const glm::vec3 along = platform::VectorMath::Project(v, direction);
    if (!(glm::dot(v, direction) > 0 && glm::length(along) >= MaxSpeed))
      rb->AddForce(direction * MoveForce * sceneObject().engine().deltaTime(), platform::ForceMode::VelocityChange);
  }
  if (FloatingRigidbody* f = floatingRigidbody.get()) f->SetDesiredForward(direction, 1);
}

}  // namespace Keelhart
