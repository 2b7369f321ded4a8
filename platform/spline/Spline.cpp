#include "platform/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>


namespace platform {
namespace {

constexpr float kTableStep = 1.0f;  // metres of chord per arc-length table step
constexpr int kMinSteps = 8, kMaxSteps = 4096;
constexpr float kGridMargin = 24.0f;  // beyond this from the spline a projection scans everything

glm::vec2 Xz(const glm::vec3& v) { return {v.x, v.z}; }

float KnotInterval(const glm::vec3& a, const glm::vec3& b) {
  return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

// Squared distance from q to segment ab and the closest point's fraction along it.
inline float SegmentDistance2(const glm::vec2& q, const glm::vec2& a, const glm::vec2& b, float& frac) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  frac = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const glm::vec2 d = a + ab * frac - q;
  return glm::dot(d, d);
}

}  // namespace

glm::quat CurveSample::rotation() const {
  // Tangent and up are already an orthonormal pair.
  return glm::normalize(glm::quat_cast(glm::mat3(glm::cross(up, tangent), up, tangent)));
}

SplineCurve::SplineCurve(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                         float roll1, float roll2, int index)
    : chord_(p2 - p1), roll1_(roll1), roll2_(roll2), index_(index) {
  // Centripetal Catmull-Rom as a Hermite cubic on t in [0, 1].
  const float d01 = KnotInterval(p0, p1), d12 = KnotInterval(p1, p2), d23 = KnotInterval(p2, p3);
  const glm::vec3 m1 = d12 * ((p1 - p0) / d01 - (p2 - p0) / (d01 + d12) + (p2 - p1) / d12);
  const glm::vec3 m2 = d12 * ((p2 - p1) / d12 - (p3 - p1) / (d12 + d23) + (p3 - p2) / d23);
  a_ = 2.0f * p1 - 2.0f * p2 + m1 + m2;
  b_ = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
  c_ = m1;
  d_ = p1;

  const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(chord_) / kTableStep)), kMinSteps, kMaxSteps);
  distances_.resize(static_cast<size_t>(steps) + 1);
  distances_[0] = 0;
  // Three-point Gauss-Legendre on each step: exact enough that the table is the arc length.
  static const float kNodes[3] = {-0.7745966692f, 0.0f, 0.7745966692f};
  static const float kWeights[3] = {5.0f / 9.0f, 8.0f / 9.0f, 5.0f / 9.0f};
  const float h = 1.0f / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    const float mid = (static_cast<float>(i) + 0.5f) * h;
    float sum = 0;
    for (int k = 0; k < 3; ++k) sum += kWeights[k] * glm::length(Derivative(mid + kNodes[k] * h * 0.5f));
    distances_[static_cast<size_t>(i) + 1] = distances_[static_cast<size_t>(i)] + sum * h * 0.5f;
  }
  length_ = distances_.back();
}

float SplineCurve::NewtonStepXz(float t, const glm::vec2& q) const {
  // Only x and z matter; the polynomial is written out to keep this on the hot path cheap.
  const float px = ((a_.x * t + b_.x) * t + c_.x) * t + d_.x - q.x;
  const float pz = ((a_.z * t + b_.z) * t + c_.z) * t + d_.z - q.y;
  const float d1x = (3 * a_.x * t + 2 * b_.x) * t + c_.x, d1z = (3 * a_.z * t + 2 * b_.z) * t + c_.z;
  const float d2x = 6 * a_.x * t + 2 * b_.x, d2z = 6 * a_.z * t + 2 * b_.z;
  const float f = px * d1x + pz * d1z;
  const float df = d1x * d1x + d1z * d1z + px * d2x + pz * d2z;
  return df > 1e-12f ? std::clamp(t - f / df, 0.0f, 1.0f) : t;
}

float SplineCurve::DistanceAt(float t) const {
  const int steps = static_cast<int>(distances_.size()) - 1;
  const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(steps);
  const int i = std::min(static_cast<int>(x), steps - 1);
  const float f = x - static_cast<float>(i);
  return distances_[static_cast<size_t>(i)] + (distances_[static_cast<size_t>(i) + 1] - distances_[static_cast<size_t>(i)]) * f;
}

float SplineCurve::TimeAtDistance(float d) const {
  if (d <= 0 || length_ <= 0) return 0;
  if (d >= length_) return 1;
  const auto it = std::upper_bound(distances_.begin(), distances_.end(), d);
  const size_t i = static_cast<size_t>(it - distances_.begin()) - 1;
  const float span = distances_[i + 1] - distances_[i];
  const float f = span > 0 ? (d - distances_[i]) / span : 0;
  return (static_cast<float>(i) + f) / static_cast<float>(distances_.size() - 1);
}

CurveSample SplineCurve::GetSample(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  CurveSample s;
  s.location = Location(t);
  glm::vec3 tangent = Derivative(t);
  if (glm::dot(tangent, tangent) < 1e-12f) tangent = chord_;
  if (glm::dot(tangent, tangent) < 1e-12f) tangent = {0, 0, 1};
  s.tangent = glm::normalize(tangent);
  // Up is world up made perpendicular to the tangent, then banked.
  glm::vec3 up = glm::vec3(0, 1, 0) - s.tangent * s.tangent.y;
  if (glm::dot(up, up) < 1e-8f) up = glm::vec3(0, 0, 1) - s.tangent * s.tangent.z;
  up = glm::normalize(up);
  const float roll = roll1_ + (roll2_ - roll1_) * t;
  if (roll != 0) up = glm::normalize(glm::angleAxis(glm::radians(roll), s.tangent) * up);
  s.up = up;
  s.curveIndex = index_;
  s.timeInCurve = t;
  s.distanceInCurve = DistanceAt(t);
  return s;
}

void Spline::SetNodes(std::vector<SplineNode> nodes) {
  nodes_ = std::move(nodes);
  Rebuild();
}

void Spline::Rebuild() {
  ++version_;
  curves_.clear();
  curveStart_.clear();
  segments_.clear();
  gridBuilt_ = false;
  length_ = 0;
  const size_t n = nodes_.size();
  if (n < 2) return;
  auto at = [&](size_t i) { return nodes_[i].position; };
  for (size_t i = 0; i + 1 < n; ++i) {
    // Missing neighbours at the ends are mirrored, which makes the end curves start straight.
    const glm::vec3 p0 = i > 0 ? at(i - 1) : 2.0f * at(0) - at(1);
    const glm::vec3 p3 = i + 2 < n ? at(i + 2) : 2.0f * at(n - 1) - at(n - 2);
    curves_.emplace_back(p0, at(i), at(i + 1), p3, nodes_[i].roll, nodes_[i + 1].roll, static_cast<int>(i));
  }
  // Running sums in curve order: the same values as walking the curves from the first.
  for (const SplineCurve& c : curves_) {
    curveStart_.push_back(length_);
    length_ += c.length();
  }
  for (const SplineCurve& c : curves_) {
    const size_t steps = c.distances().size() - 1;
    glm::vec3 prev = c.Location(0);
    for (size_t i = 1; i <= steps; ++i) {
      const float t0 = static_cast<float>(i - 1) / static_cast<float>(steps);
      const float t1 = static_cast<float>(i) / static_cast<float>(steps);
      const glm::vec3 next = c.Location(t1);
      const glm::vec2 a = Xz(prev), b = Xz(next), d = b - a;
      const float len2 = glm::dot(d, d);
      segments_.push_back({a, b, d, len2 > 0 ? 1.0f / len2 : 0.0f, static_cast<int>(&c - curves_.data()), t0, t1});
      prev = next;
    }
  }
}

float Spline::DistanceToCurve(int index) const {
  if (curveStart_.empty()) return 0;
  return curveStart_[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(curveStart_.size()) - 1))];
}

CurveSample Spline::GetSampleAtDistance(float distance) const {
  if (curves_.empty()) {
    CurveSample s;
    if (!nodes_.empty()) s.location = nodes_[0].position;
    return s;
  }
  distance = std::clamp(distance, 0.0f, length_);
  const auto it = std::upper_bound(curveStart_.begin(), curveStart_.end(), distance);
  const size_t k = static_cast<size_t>(std::max<std::ptrdiff_t>(it - curveStart_.begin() - 1, 0));
  return curves_[k].GetSampleAtDistance(distance - curveStart_[k]);
}

void Spline::BuildGrid() const {
  gridBuilt_ = true;
  cellStart_.clear();
  cellSegments_.clear();
  gridW_ = gridH_ = 0;
  if (segments_.empty()) return;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Segment& s : segments_) {
    lo = glm::min(lo, glm::min(s.a, s.b));
    hi = glm::max(hi, glm::max(s.a, s.b));
  }
  cellSize_ = std::clamp(length_ / 500.0f, 2.0f, 8.0f);
  gridMin_ = lo - glm::vec2(kGridMargin);
  const glm::vec2 extent = hi - lo + glm::vec2(2 * kGridMargin);
  // Very long splines get coarser cells rather than an unbounded grid.
  constexpr float kMaxCells = 4.0e6f;
  if (extent.x * extent.y / (cellSize_ * cellSize_) > kMaxCells) cellSize_ = std::sqrt(extent.x * extent.y / kMaxCells);
  gridW_ = static_cast<int>(std::ceil(extent.x / cellSize_)) + 1;
  gridH_ = static_cast<int>(std::ceil(extent.y / cellSize_)) + 1;
  const size_t cells = static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_);
  const float halfDiagonal = cellSize_ * 0.70710678f + 1e-4f;

  // Visits the cells whose centres may lie within the margin of a segment, with the squared
  // distance from the centre.
  auto forCells = [&](const Segment& s, auto&& f) {
    const glm::vec2 a = (glm::min(s.a, s.b) - gridMin_ - kGridMargin) / cellSize_;
    const glm::vec2 b = (glm::max(s.a, s.b) - gridMin_ + kGridMargin) / cellSize_;
    const int x0 = std::max(static_cast<int>(a.x), 0), x1 = std::min(static_cast<int>(b.x), gridW_ - 1);
    const int y0 = std::max(static_cast<int>(a.y), 0), y1 = std::min(static_cast<int>(b.y), gridH_ - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 centre = gridMin_ + (glm::vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) * cellSize_;
        float frac;
        f(static_cast<size_t>(y) * static_cast<size_t>(gridW_) + static_cast<size_t>(x),
          SegmentDistance2(centre, s.a, s.b, frac));
      }
  };
  std::vector<float> limit(cells, std::numeric_limits<float>::max());
  for (const Segment& s : segments_) forCells(s, [&](size_t cell, float d2) { limit[cell] = std::min(limit[cell], d2); });
  // A segment can be closest to some point of the cell only if its distance from the centre is
  // within two half-diagonals of the nearest one. Where that reaches past the margin the cell may
  // miss segments: it stays empty and its queries scan everything.
  for (float& l : limit) {
    const float reach = std::sqrt(l) + 2 * halfDiagonal;
    l = reach <= kGridMargin ? reach * reach : -1.0f;
  }
  std::vector<std::pair<uint32_t, uint32_t>> hits;  // (cell, segment), segments ascending
  for (uint32_t si = 0; si < segments_.size(); ++si)
    forCells(segments_[si], [&](size_t cell, float d2) {
      if (d2 <= limit[cell]) hits.emplace_back(static_cast<uint32_t>(cell), si);
    });
  cellStart_.assign(cells + 1, 0);
  for (const auto& h : hits) ++cellStart_[h.first + 1];
  for (size_t i = 0; i < cells; ++i) cellStart_[i + 1] += cellStart_[i];
  cellSegments_.resize(hits.size());
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const auto& h : hits) cellSegments_[fill[h.first]++] = h.second;
}

void Spline::ScanSegments(const glm::vec2& q, const uint32_t* indices, size_t count, float& bestD2, uint32_t& bestSeg,
                          float& bestFrac) const {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t si = indices ? indices[i] : static_cast<uint32_t>(i);
    const Segment& s = segments_[si];
    const float qx = q.x - s.a.x, qz = q.y - s.a.y;
    const float frac = std::clamp((qx * s.d.x + qz * s.d.y) * s.invLen2, 0.0f, 1.0f);
    const float ex = qx - s.d.x * frac, ez = qz - s.d.y * frac;
    const float d2 = ex * ex + ez * ez;
    if (d2 < bestD2) {
      bestD2 = d2;
      bestSeg = si;
      bestFrac = frac;
    }
  }
}

float Spline::RefineTime(int curve, float t, const glm::vec2& q) const {
  // Newton on the derivative of the squared horizontal distance; the polyline start is already
  // within centimetres, so a few steps reach float precision.
  const SplineCurve& c = curves_[static_cast<size_t>(curve)];
  for (int i = 0; i < 4; ++i) {
    const float next = c.NewtonStepXz(t, q);
    const bool done = std::abs(next - t) < 1e-6f;
    t = next;
    if (done) break;
  }
  return t;
}

CurveSample Spline::GetProjectionSample(const glm::vec3& point) const {
  if (curves_.empty()) return GetSampleAtDistance(0);
  if (!gridBuilt_) BuildGrid();
  const glm::vec2 q = Xz(point);
  float bestD2 = std::numeric_limits<float>::max(), frac = 0;
  uint32_t seg = 0;
  const glm::vec2 cellPos = (q - gridMin_) / cellSize_;
  bool scanned = false;
  if (cellPos.x >= 0 && cellPos.y >= 0 && cellPos.x < static_cast<float>(gridW_) && cellPos.y < static_cast<float>(gridH_)) {
    const size_t cell = static_cast<size_t>(cellPos.y) * static_cast<size_t>(gridW_) + static_cast<size_t>(cellPos.x);
    const uint32_t begin = cellStart_[cell], end = cellStart_[cell + 1];
    if (end > begin) {
      ScanSegments(q, cellSegments_.data() + begin, end - begin, bestD2, seg, frac);
      scanned = true;
    }
  }
  if (!scanned) ScanSegments(q, nullptr, segments_.size(), bestD2, seg, frac);

  const Segment& s = segments_[seg];
  int curve = s.curve;
  float t = RefineTime(curve, s.t0 + (s.t1 - s.t0) * frac, q);
  auto dist2 = [&](int c, float tt) {
    const glm::vec2 d = Xz(curves_[static_cast<size_t>(c)].Location(tt)) - q;
    return glm::dot(d, d);
  };
  // Stopped at a joint: the minimum may lie just inside the neighbouring curve.
  const int last = static_cast<int>(curves_.size()) - 1;
  if ((t <= 0 && curve > 0) || (t >= 1 && curve < last)) {
    const int other = t <= 0 ? curve - 1 : curve + 1;
    const float ot = RefineTime(other, t <= 0 ? 1.0f : 0.0f, q);
    if (dist2(other, ot) < dist2(curve, t)) {
      curve = other;
      t = ot;
    }
  }
  return curves_[static_cast<size_t>(curve)].GetSample(t);
}

}  // namespace platform
