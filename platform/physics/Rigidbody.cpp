/*
 * Carries a body's settings and motion between its component and the Bullet body it has while
 * simulated. Enabling hands the component to its engine's world, and a non-null `record_` then
 * marks it as simulated. From there velocity and pose are read from and written to Bullet, while
 * without a record they come from the component's own fields and its transform. Settings are
 * stored in the component either way, and pushed on to the record if there is one. Teleports write
 * transform, Bullet pose and interpolation state together, whereas kinematic moves only leave a
 * target for the next step.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace platform {

using namespace detail::convert;

Rigidbody::~Rigidbody() = default;

// With no world for the engine nothing happens, and the body stays out of the simulation with
// `record_` null.
void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(sceneObject().engine())) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (record_) record_->world->RemoveBody(*this);
}

// Looks the world up by engine instead of through `record_`, so the world is told even when the
// body is already out of the simulation.
void Rigidbody::OnDestroy() {
  if (PhysicsWorld* w = PhysicsWorld::For(sceneObject().engine())) w->BodyDestroyed(*this);
}

void Rigidbody::SetMass(float mass) {
  // The solver treats a zero mass as immovable; a body that should not move is kinematic instead.
  mass_ = std::max(mass, 1e-7f);
  if (record_) record_->world->ApplyBodyMode(*record_);
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  // Puts the value back to its initial -1, which no real step length equals, so damping worked out
  // from the old drag is not kept.
  if (record_) record_->dampedDt = -1;
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  if (record_) record_->dampedDt = -1;
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (record_) record_->world->ApplyBodyMode(*record_);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  if (!record_) return;
  // A pending move target belongs to the mode being left, so it is dropped before the new mode is
  // applied.
  record_->driven = record_->hasTarget = false;
  btRigidBody& b = *record_->body;
  if (!kinematic) {
    // Start from rest where the kinematic motion left the body.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setWorldTransform(BtPose(transform().position(), transform().rotation()));
    b.setInterpolationWorldTransform(b.getWorldTransform());
    record_->writtenPos = record_->prevPos = transform().position();
    record_->writtenRot = record_->prevRot = transform().rotation();
  }
  record_->world->ApplyBodyMode(*record_);
}

void Rigidbody::SetInterpolation(bool on) {
  if (on == interpolation_) return;
  interpolation_ = on;
  // From now on the transform is the physics state, also between steps.
  if (record_ && !on) {
    // `ShowPhysicsState` acts on interpolated bodies, so the flag is raised again just for this
    // call; otherwise the transform could stay at a pose drawn between two steps.
    interpolation_ = true;
    record_->world->ShowPhysicsState(*record_);
    interpolation_ = false;
  }
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (record_) record_->body->setAngularFactor(freeze ? 0.0f : 1.0f);
}

glm::vec3 Rigidbody::velocity() const { return record_ ? Glm(record_->body->getLinearVelocity()) : velocity_; }

// While simulated, only Bullet's velocity changes; `velocity_` is not updated along with it.
void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (record_)
    record_->body->setLinearVelocity(Bt(v));
  else
    velocity_ = v;
}

glm::vec3 Rigidbody::angularVelocity() const {
  return record_ ? Glm(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (record_)
    record_->body->setAngularVelocity(Bt(w));
  else
    angularVelocity_ = w;
}

glm::vec3 Rigidbody::position() const {
  return record_ ? Glm(record_->body->getWorldTransform().getOrigin()) : transform().position();
}

glm::quat Rigidbody::rotation() const {
  return record_ ? glm::normalize(Glm(record_->body->getWorldTransform().getRotation())) : transform().rotation();
}

void Rigidbody::SetPosition(const glm::vec3& p) {
  Transform& t = transform();
  t.SetPosition(p);
  if (!record_) return;
  btRigidBody& b = *record_->body;
  b.getWorldTransform().setOrigin(Bt(p));
  // A kinematic body keeps its previous pose so that Bullet derives its velocity from the move.
  if (!kinematic_) b.setInterpolationWorldTransform(b.getWorldTransform());
  // Start and end of the drawn motion now coincide. After a teleport from x=0 to x=10, a previous
  // position left at 0 would be drawn at x=5 for a fraction of 0.5.
  record_->prevPos = p;
  record_->hasTarget = false;
  record_->writtenPos = t.position();
  record_->writtenRot = t.rotation();
}

void Rigidbody::SetRotation(const glm::quat& q) {
  Transform& t = transform();
  const glm::quat n = glm::normalize(q);
  t.SetRotation(n);
  if (!record_) return;
  btRigidBody& b = *record_->body;
  b.getWorldTransform().setRotation(Bt(n));
  if (!kinematic_) b.setInterpolationWorldTransform(b.getWorldTransform());
  record_->prevRot = n;
  record_->hasTarget = false;
  record_->writtenPos = t.position();
  record_->writtenRot = t.rotation();
}

void Rigidbody::MovePosition(const glm::vec3& p) {
  if (!record_ || !kinematic_) {
    SetPosition(p);
    return;
  }
  detail::BodyRecord& r = *record_;
  // Fills the half of the target this call does not set, but only for a fresh target. MoveRotation
  // followed by MovePosition before the step therefore keeps both, in either order.
  if (!r.hasTarget) r.targetRot = rotation();
  r.targetPos = p;
  r.driven = r.hasTarget = true;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
  if (!record_ || !kinematic_) {
    SetRotation(q);
    return;
  }
  detail::BodyRecord& r = *record_;
  if (!r.hasTarget) r.targetPos = position();
  r.targetRot = glm::normalize(q);
  r.driven = r.hasTarget = true;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // Outside the simulation or on a kinematic body the force is dropped, not stored for later.
  if (!record_ || kinematic_) return;
  btRigidBody& b = *record_->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(Bt(force)); break;
    // Bullet divides by mass, so multiplying first cancels it: mass 2 and acceleration 3 give
    // force 6, which again accelerates by 3.
    case ForceMode::Acceleration: b.applyCentralForce(Bt(force * mass_)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(Bt(force)); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(Bt(force * mass_)); break;
  }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
  if (!record_ || kinematic_) return;
  btRigidBody& b = *record_->body;
  // Bullet wants the lever arm from the body's origin in world axes. With the body at (2,1,0) and
  // the point at (3,1,0) it is (1,0,0), so a force of (0,4,0) adds torque (0,0,4).
  const btVector3 rel = Bt(point) - b.getWorldTransform().getOrigin();
  switch (mode) {
    case ForceMode::Force: b.applyForce(Bt(force), rel); break;
    case ForceMode::Acceleration: b.applyForce(Bt(force * mass_), rel); break;
    case ForceMode::Impulse: b.applyImpulse(Bt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(Bt(force * mass_), rel); break;
  }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!record_ || kinematic_) return;
  btRigidBody& b = *record_->body;
  // Inertia plays the part mass has in AddForce. With 0.4 about an axis, an angular acceleration
  // of 5 becomes torque 2, and Bullet's inverse inertia turns that back into 5.
  const btMatrix3x3 inertia = b.getInvInertiaTensorWorld().inverse();
  switch (mode) {
    case ForceMode::Force: b.applyTorque(Bt(torque)); break;
    case ForceMode::Acceleration: b.applyTorque(inertia * Bt(torque)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(Bt(torque)); break;
    case ForceMode::VelocityChange: b.applyTorqueImpulse(inertia * Bt(torque)); break;
  }
}

}  // namespace platform
