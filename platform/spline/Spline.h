#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

/// A control point of a spline, in world coordinates.
struct SplineNode {
  glm::vec3 position{0.0f};
  /// Banking in degrees: the up vector turns by this about the tangent.
  float roll = 0;
};

/// A point on a spline with its frame.
struct CurveSample {
  glm::vec3 location{0.0f};
  glm::vec3 tangent{0.0f, 0.0f, 1.0f};  ///< unit direction of travel
  glm::vec3 up{0.0f, 1.0f, 0.0f};       ///< unit, perpendicular to the tangent
  int curveIndex = 0;                   ///< the curve segment that holds the sample
  float timeInCurve = 0;                ///< curve parameter, 0..1
  float distanceInCurve = 0;            ///< arc length from the start of that curve
  [[nodiscard]] glm::quat rotation() const;
};

/// One cubic piece of a spline between two neighbouring nodes.
class SplineCurve {
 public:
  SplineCurve(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float roll1,
              float roll2, int index);

  [[nodiscard]] float length() const { return length_; }
  [[nodiscard]] glm::vec3 Location(float t) const { return ((a_ * t + b_) * t + c_) * t + d_; }
  [[nodiscard]] glm::vec3 Derivative(float t) const { return (3.0f * a_ * t + 2.0f * b_) * t + c_; }
  [[nodiscard]] glm::vec3 SecondDerivative(float t) const { return 6.0f * a_ * t + 2.0f * b_; }
  /// One Newton step towards the parameter closest to `q` in the horizontal plane.
  [[nodiscard]] float NewtonStepXz(float t, const glm::vec2& q) const;
  [[nodiscard]] CurveSample GetSample(float t) const;
  [[nodiscard]] CurveSample GetSampleAtDistance(float d) const { return GetSample(TimeAtDistance(d)); }
  [[nodiscard]] float DistanceAt(float t) const;
  [[nodiscard]] float TimeAtDistance(float d) const;
  /// Arc-length table: distance from the curve's start at t = i / (size - 1).
  [[nodiscard]] const std::vector<float>& distances() const { return distances_; }

 private:
  glm::vec3 a_, b_, c_, d_;  // p(t) = a t³ + b t² + c t + d
  glm::vec3 chord_;
  float roll1_, roll2_;
  int index_;
  std::vector<float> distances_;
  float length_ = 0;
};

/// A smooth curve through its nodes (centripetal Catmull-Rom, so it neither overshoots nor loops
/// between unevenly spaced nodes), with arc-length sampling and a fast projection of points.
class Spline : public Component {
 public:
  void SetNodes(std::vector<SplineNode> nodes);
  [[nodiscard]] const std::vector<SplineNode>& nodes() const { return nodes_; }
  /// Grows on every change of the nodes, for users that cache what they built from the spline.
  [[nodiscard]] uint64_t version() const { return version_; }

  [[nodiscard]] float Length() const { return length_; }
  /// The ordered curve segments; one fewer than the nodes.
  [[nodiscard]] const std::vector<SplineCurve>& curves() const { return curves_; }
  /// Arc length from the spline's start to the start of curve `index`.
  [[nodiscard]] float DistanceToCurve(int index) const;
  /// The sample at a distance from the start, clamped to the spline.
  [[nodiscard]] CurveSample GetSampleAtDistance(float distance) const;
  /// The sample closest to `point` in the horizontal plane: rivers lie on the ground, and a body's
  /// height must not change which part of the river it is on. Points beyond an end project to it.
  [[nodiscard]] CurveSample GetProjectionSample(const glm::vec3& point) const;

 private:
  struct Segment {
    glm::vec2 a, b;
    glm::vec2 d;    // b - a
    float invLen2;  // 1 / |d|², 0 for a point
    int curve;
    float t0, t1;
  };
  void Rebuild();
  void BuildGrid() const;
  /// Nearest segment by scanning `count` segment indices (all when `indices` is null).
  void ScanSegments(const glm::vec2& q, const uint32_t* indices, size_t count, float& bestD2, uint32_t& bestSeg,
                    float& bestFrac) const;
  [[nodiscard]] float RefineTime(int curve, float t, const glm::vec2& q) const;

  std::vector<SplineNode> nodes_;
  std::vector<SplineCurve> curves_;
  std::vector<float> curveStart_;
  float length_ = 0;
  uint64_t version_ = 0;

  // Projection acceleration: a polyline over the arc-length table and a grid whose cells list the
  // segments that can be closest to any point in the cell. Built at the first projection.
  std::vector<Segment> segments_;
  mutable bool gridBuilt_ = false;
  mutable glm::vec2 gridMin_{0.0f};
  mutable float cellSize_ = 1;
  mutable int gridW_ = 0, gridH_ = 0;
  mutable std::vector<uint32_t> cellStart_;  // gridW·gridH + 1 offsets into cellSegments_
  mutable std::vector<uint32_t> cellSegments_;
};

}  // namespace platform
