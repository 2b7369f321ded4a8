/*
 * Turns joystick drags into pushes and headings for the tug's FloatingMover. Start applies the
 * tuning and subscribes to the joystick; from then on a drag event runs Move and a release runs
 * Stop. Whether the tug is under control is held by that subscription alone, which Pause drops and
 * UnPause renews together with the body's physics.
 */
#include "game/boats/TugMover.h"

#include <glm/gtc/quaternion.hpp>

#include "CorvaneTools/ui/input/Joystick.h"
#include "game/boats/TugboatConfig.h"
#include "game/floating/FloatingMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "platform/core/VectorMath.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace Keelhart {

using platform::VectorMath::ProjectOnPlane;

void TugMover::Awake() {
  mover = GetComponent<FloatingMover>();
  flRBody = GetComponent<FloatingRigidbody>();
}

void TugMover::Start() {
  if (TugboatConfig* c = TugboatConfig::instance) configToken_ = c->ValuesChanged.Subscribe([this] { OnConfigChanged(); });
  OnConfigChanged();
  if (!paused_) SetCanControl(true);
}

// Both subscriptions hold lambdas that capture `this`, so they have to be dropped before the tug
// goes.
void TugMover::OnDestroy() {
  SetCanControl(false);
  if (TugboatConfig* c = TugboatConfig::instance) c->ValuesChanged.Unsubscribe(configToken_);
}

void TugMover::OnConfigChanged() {
  const TugboatConfig* c = TugboatConfig::instance;
  if (!c) return;
  if (auto* rb = GetComponent<platform::Rigidbody>()) rb->SetMass(c->mass);
  if (FloatingMover* m = mover.get()) {
    m->MaxSpeed = c->maxSpeed;
    m->MoveForce = c->moveForce;
    m->RotationSpeed = c->rotationSpeed;
  }
}

// The old subscription is dropped first in every case, so calling this twice with true does not
// make Move run twice per drag. The tokens belong to the events object in events_, which may
// differ from the current instance.
void TugMover::SetCanControl(bool canControl) {
  if (CorvaneTools::JoystickEvents* ev = events_.get()) {
    ev->eDragged.Unsubscribe(draggedToken_);
    ev->eReleased.Unsubscribe(releasedToken_);
  }
  events_ = nullptr;
  CorvaneTools::JoystickEvents* ev = CorvaneTools::JoystickEvents::instance;
  if (!canControl || !ev) return;
  events_ = ev;
  draggedToken_ = ev->eDragged.Subscribe([this] { Move(); });
  releasedToken_ = ev->eReleased.Subscribe([this] { Stop(); });
}

void TugMover::Init(platform::Camera* camera) { mainCamera = camera; }

void TugMover::Pause() {
  paused_ = true;
  SetCanControl(false);
  if (FloatingRigidbody* f = flRBody.get()) f->SetPhysics(false);
}

void TugMover::UnPause() {
  paused_ = false;
  SetCanControl(true);
  if (FloatingRigidbody* f = flRBody.get()) f->SetPhysics(true);
}

// Only the angle of the drag counts, not its length. With camera forward (0, 0, 1) a drag of (1,
// 0) gives an angle of +90 and the push (1, 0, 0); a camera pitched 60 degrees down gives half
// that length.
glm::vec3 TugMover::SteeringDirection(const glm::vec3& cameraForward, const glm::vec2& dragDir) {
  // Not re-normalised: a camera looking steeply down pushes less (the cosine of its pitch).
  const glm::vec3 f = ProjectOnPlane(cameraForward, {0, 1, 0});
  // A drag to the right is +90 from screen-up, and a positive turn about up takes forward to the right.
  const float a = platform::VectorMath::SignedAngle(dragDir, glm::vec2(0, 1));
  return glm::angleAxis(glm::radians(a), glm::vec3(0, 1, 0)) * f;
}

void TugMover::Move() {
  FloatingMover* m = mover.get();
  if (!m) return;
  const glm::vec3 tug = transform().position();
  // With no ship set there is no distance limit and the joystick always steers.
  if (platform::SceneObject* s = ship.get()) {
    const glm::vec3 toShip = s->transform().position() - tug;
    const float distance = glm::length(toShip);
    if (distance > kMaxShipDistance) {
      // The distance is above 35 here, so the division cannot hit zero. The push has length 1: a
      // ship 40 m away along +x gives (1, 0, 0), whatever the drag.
      m->Move(toShip / distance);
      return;
    }
  }
  const CorvaneTools::Joystick* j = CorvaneTools::Joystick::instance;
  const glm::vec2 drag = j ? j->dragDir : glm::vec2(0);
  // Without a camera the drag is read against world +z.
  const glm::vec3 camForward = mainCamera ? mainCamera->transform().forward() : glm::vec3(0, 0, 1);
  m->Move(SteeringDirection(camForward, drag));
}

void TugMover::Stop() {
  if (FloatingMover* m = mover.get()) m->Stop();
}

}  // namespace Keelhart
