/*
 * Measures how high the floating body's deck edge stands over the river and raises the model by
 * the shortfall, taking pose and water afresh in each LateUpdate.
 */
#include "game/boats/HullAboveWater.h"

#include <algorithm>

#include "game/floating/FloatingRigidbody.h"
#include "game/water/RiverWater.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

float HullAboveWater::LowestDeckEdge() const {
  FloatingRigidbody* f = floating.get();
  RiverWater* river = f ? f->riverWater.get() : nullptr;
  // Returning the margin itself makes the shortfall zero, so without water a lifted model just
  // settles.
  if (!river || !RiverWater::CanQuery()) return margin;
  const platform::Transform& body = f->transform();
  float lowest = 1e9f;
  for (float x : {-halfBeam, halfBeam})
    for (float z : {-halfLength, 0.0f, halfLength}) {
      const glm::vec3 p = body.TransformPoint({x, deckHeight, z});
      lowest = std::min(lowest, p.y - river->GetWaterHeight(p));
    }
  return lowest;
}

void HullAboveWater::LateUpdate() {
  // After the frame's physics and water: what is drawn this frame.
  const float wanted = std::max(0.0f, margin - LowestDeckEdge());
  // With margin 0.12 and a lowest edge of 0.02, the lift jumps to 0.10.
  lift_ = std::max(wanted, lift_ - settleSpeed * platform::Time::deltaTime());
  transform().localPosition = {0, lift_, 0};
}

}  // namespace Keelhart
