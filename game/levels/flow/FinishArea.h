#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

/// The finish trigger; its parking point says where and how the ship must end up.
class FinishArea : public platform::Component {
 public:
  /// Largest horizontal distance and heading error at which a ship counts as parked.
  static constexpr float kParkedDistance = 1.5f;
  static constexpr float kParkedDegrees = 10.0f;

  /// Its own object when unset.
  platform::Ref<platform::SceneObject> parkingPoint;

  /// The parking point on the water plane (height 0).
  [[nodiscard]] glm::vec3 GetParkingPosition() const;
  /// The parking point's forward without its vertical part.
  [[nodiscard]] glm::vec3 GetParkingForward() const;
  [[nodiscard]] glm::quat GetParkingRotation() const;
  [[nodiscard]] bool IsShipParked(const platform::Transform& ship) const;

 private:
  [[nodiscard]] const platform::Transform& Point() const;
};

}  // namespace Keelhart
