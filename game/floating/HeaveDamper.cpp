#include "game/floating/HeaveDamper.h"

#include <cmath>

#include "game/floating/FloatingRigidbody.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

void HeaveDamper::Awake() { floating_ = GetComponent<FloatingRigidbody>(); }

void HeaveDamper::FixedUpdate() {
  FloatingRigidbody* f = floating_.get();
  platform::Rigidbody* rb = f ? f->rigidbody.get() : nullptr;
  if (!rb || rb->isKinematic() || f->sinking) {
    hasLast_ = false;
    return;
  }
  // The floating body sampled the water earlier in this physics step (it was created first).
  const float dt = platform::Time::fixedDeltaTime();
  const float water = f->WaterHeight();
  const float surfaceSpeed = hasLast_ && dt > 0 ? (water - lastWater_) / dt : 0.0f;
  lastWater_ = water;
  hasLast_ = true;
  if (!f->underWater || dt <= 0) return;
  const float relative = rb->velocity().y - surfaceSpeed;
  // Exact decay over the step, so that a large rate never overshoots.
  const float change = -relative * (1.0f - std::exp(-damping * dt));
  rb->AddForce({0, change, 0}, platform::ForceMode::VelocityChange);
}

}  // namespace Keelhart
