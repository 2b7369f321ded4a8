/*
 * Tells where a ship must stop and whether it has, reading the parking point's transform or, when
 * that reference is empty, this object's own.
 */
#include "game/levels/flow/FinishArea.h"

#include "platform/core/VectorMath.h"

namespace Keelhart {

const platform::Transform& FinishArea::Point() const {
  const platform::SceneObject* p = parkingPoint.get();
  return p ? p->transform() : transform();
}

glm::vec3 FinishArea::GetParkingPosition() const {
  const glm::vec3 p = Point().position();
  return {p.x, 0, p.z};
}

glm::vec3 FinishArea::GetParkingForward() const {
  return platform::VectorMath::ProjectOnPlane(Point().forward(), {0, 1, 0});
}

glm::quat FinishArea::GetParkingRotation() const { return Point().rotation(); }

// Height and pitch are left out on both sides, and both limits are strict: 1.4 away and 9 degrees
// off is parked, exactly 1.5 away is not.
bool FinishArea::IsShipParked(const platform::Transform& ship) const {
  const glm::vec3 f = platform::VectorMath::ProjectOnPlane(ship.forward(), {0, 1, 0});
  glm::vec3 p = ship.position();
  p.y = 0;
  return platform::VectorMath::Angle(f, GetParkingForward()) < kParkedDegrees &&
         glm::length(p - GetParkingPosition()) < kParkedDistance;
}

}  // namespace Keelhart
