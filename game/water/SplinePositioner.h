#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/spline/Spline.h"

namespace platform {
class SceneObject;
}

namespace Keelhart {

/// The scene's access point to the river spline; every water query goes through `instance`.
class SplinePositioner : public platform::Component {
 public:
  /// A point on the spline; every query that returns one makes a new one for the caller.
  struct SplinePointInfo {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 tangent{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    /// Distance along the spline from its start to the point.
    float totalDistance = 0;
  };

  /// The positioner created last; cleared when that one is destroyed.
  static SplinePositioner* instance;

  platform::Ref<platform::Spline> spline;

  /// True when a spline with at least one curve is assigned.
  [[nodiscard]] bool HasSpline() const;
  [[nodiscard]] float GetLength() const;
  [[nodiscard]] glm::vec3 GetPositionAtDistance(float distance) const;
  /// Position, rotation, tangent and up at `distance`; totalDistance stays 0.
  [[nodiscard]] SplinePointInfo GetPointAtDistance(float distance) const;
  [[nodiscard]] SplinePointInfo GetClosestPoint(const glm::vec3& point) const;
  /// GetClosestPoint without the rotation (left the identity): for the many water queries that
  /// need only the point, its frame vectors and its distance.
  [[nodiscard]] SplinePointInfo GetClosestPointUnrotated(const glm::vec3& point) const;
  /// Moves `targetObject` to the point at `distance` with that point's rotation; the rotation is
  /// applied whatever `useRotation` says.
  void SetPositionAtDistance(platform::SceneObject& targetObject, float distance, bool useRotation) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] SplinePointInfo ClosestPoint(const glm::vec3& point, bool rotated) const;
};

using SplinePointInfo = SplinePositioner::SplinePointInfo;

}  // namespace Keelhart
