/*
 * Runs the liner's death as a routine spread over frames. OnDead fixes the lift point and starts
 * Sinking, which lowers world gravity, lifts one end of the hull, swaps the bow pieces and finally
 * freezes the body. Without a parent body the routine never starts and gravity stays untouched.
 */
#include "game/boats/ShipSkin.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace Keelhart {

void TitanicSkin::OnDead() {
  platform::SceneObject* weight = weightRigidbody.get();
  if (weight) weight->SetActive(true);
  parentBody = sceneObject().GetComponentInParent<platform::Rigidbody>();
  platform::Rigidbody* body = parentBody.get();
  if (!body) return;
  const glm::vec3 w = weight ? weight->transform().position() : transform().position();
  localWeightPos = body->transform().InverseTransformPoint(w);
  // Mirrored along the length only: the weight BuildShip puts at z = 4.8, in the bow, gives a lift
  // point at z = -4.8, under the stern.
  invertWeightPos = {localWeightPos.x, localWeightPos.y, -localWeightPos.z};
  StartRoutine(Sinking());
}

platform::Routine TitanicSkin::Sinking() {
  // The component can be destroyed while the routine waits, so `self` is tested after each wait
  // before members are touched.
  platform::Ref<TitanicSkin> self(this);
  savedGravity_ = platform::Physics::gravity();
  sinking_ = true;
  platform::Physics::SetGravity(savedGravity_ / 3.0f);
  if (platform::Rigidbody* b = parentBody.get()) b->AddForce(-transform().forward() * 100.0f, platform::ForceMode::Acceleration);
  float t = 0;
  do {
    const float dt = sceneObject().engine().deltaTime();
    t += dt;
    if (platform::Rigidbody* b = parentBody.get())
      b->AddForceAtPosition(transform().up() * 95.0f * dt, transform().TransformPoint(invertWeightPos),
                            platform::ForceMode::Acceleration);
    co_await platform::WaitForEndOfFrame{};
  } while (self && t < kSinkSeconds);
  if (!self) co_return;
  if (platform::SceneObject* f = frontRBody.get()) f->SetActive(true);
  if (platform::SceneObject* f = frontKinematic.get()) f->SetActive(false);
  RestoreGravity();
  // The hull would otherwise fall through the river bed for as long as the level lasts.
  const float startY = parentBody ? parentBody->transform().position().y : 0.0f;
  // Depth counts from the height at the break: a body at -2 then sinks until it is at -17 or
  // lower.
  while (self && parentBody && parentBody->transform().position().y > startY - kRestDepth)
    co_await platform::WaitForEndOfFrame{};
  if (!self) co_return;
  if (platform::Rigidbody* b = parentBody.get()) {
    b->SetVelocity(glm::vec3(0.0f));
    b->SetKinematic(true);
  }
}

void TitanicSkin::RestoreGravity() {
  // Both the routine and OnDestroy call this; the flag lets only the first call after a sinking
  // began write the saved gravity back.
  if (!sinking_) return;
  sinking_ = false;
  platform::Physics::SetGravity(savedGravity_);
}

// Gravity belongs to the whole world: a level left mid-sinking must not keep a third of it.
void TitanicSkin::OnDestroy() { RestoreGravity(); }

}  // namespace Keelhart
