#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Keelhart {

class FloatingRigidbody;

/// Water resistance to heaving: while the body's measuring point is under water, its vertical
/// speed relative to the surface under it is damped. The buoyancy alone is a lightly damped spring:
/// a small boat dropped from riding the waves, or knocked by the ship it pushes, bobs so deep that
/// its hull goes under and only the cabin shows.
class HeaveDamper : public platform::Component {
 public:
  /// Share of the relative vertical speed removed per second (as a rate).
  float damping = 6.0f;

  void Awake() override;
  void FixedUpdate() override;

 private:
  platform::Ref<FloatingRigidbody> floating_;
  float lastWater_ = 0;
  bool hasLast_ = false;
};

}  // namespace Keelhart
