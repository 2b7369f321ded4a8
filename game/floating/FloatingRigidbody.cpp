/*
 * Samples the river's height and normal under the body, then turns, tilts and lifts the body by
 * them. FixedUpdate works only on a dynamic body and Update only on a kinematic one, so SetPhysics
 * decides which of the two is in charge. Both take the water sample before they use it. The
 * buoyancy constants are read from FloatingConfig at each use and count as 0 without one.
 */
#include "game/floating/FloatingRigidbody.h"

#include <cmath>

#include "game/floating/FloatingConfig.h"
#include "game/water/RiverWater.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace Keelhart {

using platform::ForceMode;
namespace vm = platform::VectorMath;

FloatingConfig* FloatingRigidbody::config() const { return FloatingConfig::instance; }

float FloatingRigidbody::tensionForce() const { return config() ? config()->tensionForce : 0.0f; }

float FloatingRigidbody::emersionHightThreshold() const { return config() ? config()->emersionHightThreshold : 0.0f; }

void FloatingRigidbody::Awake() {
  _transform = &transform();
  rigidbody = GetComponent<platform::Rigidbody>();
  // All three start from the placed heading, so the body does not swing round from the default +z.
  forwardVector = desiredForward = actualForward = _transform->forward();
}

platform::Rigidbody* FloatingRigidbody::Body() {
  // Looked up again when missing: the scene may add the body after this component.
  if (!rigidbody) rigidbody = GetComponent<platform::Rigidbody>();
  return rigidbody.get();
}

void FloatingRigidbody::SetDesiredForward(const glm::vec3& forw, float rotationSpeed) {
  desiredForward = forw;
  RotationSpeed = rotationSpeed;
}

void FloatingRigidbody::SetPhysics(bool on) {
  if (platform::Rigidbody* rb = Body()) rb->SetKinematic(!on);
}

// On an early return the previous sample stays in place, and the callers go on with the old
// height, normal and underWater.
void FloatingRigidbody::UpdateWaterPosition() {
  RiverWater* river = riverWater.get();
  if (!river) return;
  // A river whose scene has no spline cannot answer: the body skips water work.
  if (!RiverWater::CanQuery()) return;
  // Reported once per component, since this runs on every step.
  if (!config() && !warnedNoConfig_) {
    warnedNoConfig_ = true;
    platform::Log::Error("FloatingRigidbody on '" + sceneObject().name() + "': no FloatingConfig in the scene, so no buoyancy");
  }
  const glm::vec3 p = _transform->position();
  const glm::vec3 q(p.x, p.y + bottomOffset, p.z);
  waterHeight_ = river->GetWaterHeight(q);
  waterNormal = river->GetWaterNormal(q);
  waterPoint = glm::vec3(p.x, waterHeight_, p.z);
  // With the origin at height 0, bottomOffset -0.3 and water at 0.2, the measuring point is at
  // -0.3 and heightDelta is 0.5.
  heightDelta = waterHeight_ - q.y;
  underWater = heightDelta > emersionHightThreshold();
  sampled_ = true;
}

glm::vec3 FloatingRigidbody::SummedNormal() const {
  glm::vec3 sum = waterNormal;
  RiverWater* river = riverWater.get();
  // Without a river the origins have no water under them; the body stays upright.
  if (!river || !RiverWater::CanQuery()) return sum;
  for (const auto& origin : floatingOrigins)
    if (platform::SceneObject* o = origin.get()) sum += river->GetWaterNormal(o->transform().position());
  // A sum, not an average: on flat water with unit normals, three origins and the body's own give
  // (0, 4, 0). UpdateRotation therefore has to cope with normals of any length.
  return sum;
}

void FloatingRigidbody::UpdateRotation(float dt) {
  // The same limit serves for the angle and for the change of length, as requested headings need
  // not have length 1.
  forwardVector = vm::RotateTowards(forwardVector, desiredForward, RotationSpeed * dt, RotationSpeed * dt);
  const glm::vec3 target = floatingOrigins.empty() ? waterNormal : SummedNormal();
  normal = vm::MoveTowards(normal, target, normalsSpeed * dt);
  const float n2 = glm::dot(normal, normal);
  // Dividing by n2 makes the projection right for a normal that is not of unit length: forward (0,
  // 1, 1) with normal (0, 2, 0) gives 2 / 4, takes off (0, 1, 0) and leaves (0, 0, 1). A zero
  // normal would divide by zero, so the heading is then used as it is.
  actualForward = n2 > 0 ? forwardVector - normal * (glm::dot(forwardVector, normal) / n2) : forwardVector;
  if (platform::Rigidbody* rb = Body()) rb->SetRotation(vm::LookRotation(actualForward, normal));
}

void FloatingRigidbody::FixedUpdate() {
  platform::Rigidbody* rb = Body();
  if (!rb || rb->isKinematic()) return;
  UpdateWaterPosition();
  const float g = std::abs(platform::Physics::gravity().y);
  if (sinking) {
    // The lift is 0.6 of gravity, too little to hold the body, so it goes down at a reduced rate.
    // The return skips buoyancy and turning.
    rb->AddForce(glm::vec3(0, 1, 0) * g * 0.6f, ForceMode::Acceleration);
    return;
  }
  UpdateRotation(platform::Time::fixedDeltaTime());
  // The lift grows with depth: with a tensionForce of 2 it is half of gravity at 1 m and equals
  // gravity at 2 m.
  if (underWater) rb->AddForce(glm::vec3(0, 1, 0) * g * tensionForce() * heightDelta * 0.25f, ForceMode::Acceleration);
}

void FloatingRigidbody::Update() {
  platform::Rigidbody* rb = Body();
  if (!rb || !rb->isKinematic()) return;
  UpdateWaterPosition();
  const float dt = platform::Time::deltaTime();
  UpdateRotation(dt);
  // Before the first water sample there is no surface point to drift onto.
  if (sampled_) rb->SetPosition(vm::Lerp(rb->position(), waterPoint, dt * 0.5f));
}

void FloatingRigidbody::OnDisable() {
  // Once disabled, this component gives no more lift, and a body left dynamic would fall through
  // the water.
  if (platform::Rigidbody* rb = rigidbody.get()) rb->SetKinematic(true);
}

}  // namespace Keelhart
