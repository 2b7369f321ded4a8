/*
 * Answers queries about a spline, by distance along it or by the closest point, and converts its
 * samples to SplinePointInfo. The positioner that woke last is reachable through `instance`. With
 * no spline set, queries return zero or default values, so callers who need a real answer check
 * HasSpline first.
 */
#include "game/water/SplinePositioner.h"

#include "platform/core/SceneObject.h"

namespace Keelhart {

SplinePositioner* SplinePositioner::instance = nullptr;

void SplinePositioner::Awake() { instance = this; }

// Cleared so that a destroyed positioner is never reached through the class-wide pointer.
void SplinePositioner::OnDestroy() {
  // A newer positioner may already hold the pointer and must keep it.
  if (instance == this) instance = nullptr;
}

bool SplinePositioner::HasSpline() const { return spline && !spline->curves().empty(); }

float SplinePositioner::GetLength() const { return spline ? spline->Length() : 0.0f; }

glm::vec3 SplinePositioner::GetPositionAtDistance(float distance) const {
  return spline ? spline->GetSampleAtDistance(distance).location : glm::vec3(0.0f);
}

namespace {
// Leaves totalDistance at its default; only ClosestPoint fills it in. Without `rotated` the
// rotation also stays at its default, which saves computing it.
SplinePointInfo PointOf(const platform::CurveSample& s, bool rotated = true) {
  SplinePointInfo info;
  info.position = s.location;
  if (rotated) info.rotation = s.rotation();
  info.tangent = s.tangent;
  info.up = s.up;
  return info;
}
}  // namespace

SplinePointInfo SplinePositioner::GetPointAtDistance(float distance) const {
  return spline ? PointOf(spline->GetSampleAtDistance(distance)) : SplinePointInfo{};
}

SplinePointInfo SplinePositioner::ClosestPoint(const glm::vec3& point, bool rotated) const {
  if (!spline) return {};
  const platform::CurveSample s = spline->GetProjectionSample(point);
  // A point 3 units into a curve with 40 units of curves before it gets 43.
  SplinePointInfo info = PointOf(s, rotated);
  // The spline keeps the running sum of the curve lengths before each curve.
  info.totalDistance = spline->DistanceToCurve(s.curveIndex) + s.distanceInCurve;
  return info;
}

SplinePointInfo SplinePositioner::GetClosestPoint(const glm::vec3& point) const { return ClosestPoint(point, true); }

SplinePointInfo SplinePositioner::GetClosestPointUnrotated(const glm::vec3& point) const { return ClosestPoint(point, false); }

// Without a spline the target is still moved, to the default point's position and rotation.
void SplinePositioner::SetPositionAtDistance(platform::SceneObject& targetObject, float distance, bool) const {
  const SplinePointInfo p = GetPointAtDistance(distance);
  targetObject.transform().SetPositionAndRotation(p.position, p.rotation);
}

}  // namespace Keelhart
