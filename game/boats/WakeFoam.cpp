/*
 * Sets a particle system's emission rate every frame from the horizontal speed of the rigid body
 * above it.
 */
#include "game/boats/WakeFoam.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace Keelhart {

void WakeFoam::Awake() {
  particles_ = GetComponent<platform::ParticleSystem>();
  body_ = sceneObject().GetComponentInParent<platform::Rigidbody>();
}

void WakeFoam::Update() {
  platform::ParticleSystem* ps = particles_.get();
  if (!ps) return;
  float speed = 0;
  // A missing or kinematic body counts as lying still.
  if (const platform::Rigidbody* rb = body_.get(); rb && !rb->isKinematic()) {
    const glm::vec3 v = rb->velocity();
    speed = glm::length(glm::vec2(v.x, v.z));
  }
  // A fullSpeed of 0 or less means full foam and avoids dividing by zero.
  const float share = fullSpeed > 0 ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 1.0f;
  // With the defaults, 1.25 m/s gives a share of 0.5 and 20 * (0.15 + 0.85 * 0.5) = 11.5 particles
  // a second.
  ps->emission.rateOverTime = fullRate * (restShare + (1 - restShare) * share);
}

}  // namespace Keelhart
