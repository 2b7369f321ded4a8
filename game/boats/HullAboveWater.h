#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Keelhart {

class FloatingRigidbody;

/// Keeps a small boat's drawn hull clear of the water: its buoyancy is a lightly damped spring, and
/// when a level starts or the ship it shoves knocks it, the body bobs deeper than its freeboard, so
/// the hull would go under and leave the cabin floating. This lifts the model (its own object, a
/// child of the body) by what the lowest edge of the deck lacks of `margin`, at once, and lets it
/// down again slowly. The body and its physics are untouched.
class HullAboveWater : public platform::Component {
 public:
  /// The body whose water sample and pose are read (on the parent object).
  platform::Ref<FloatingRigidbody> floating;
  /// The deck's edge in the body's space: its height, half beam and half length.
  float deckHeight = 0.6f, halfBeam = 0.9f, halfLength = 1.9f;
  /// Least height of the deck's edge over the water, in metres.
  float margin = 0.12f;
  /// How fast a lifted model settles back, metres per second.
  float settleSpeed = 0.4f;

  /// The current lift, metres.
  [[nodiscard]] float lift() const { return lift_; }
  /// The lowest height of the body's deck edge over the water under it (without the lift).
  [[nodiscard]] float LowestDeckEdge() const;

  void LateUpdate() override;

 private:
  float lift_ = 0;
};

}  // namespace Keelhart
