#include "game/autoplay/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/water/SplinePositioner.h"

namespace Keelhart {

using namespace AutoplayTuning;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

glm::vec3 AutoplayPlanner::RightOf(const glm::vec3& tangent) {
  // Up x forward points right in this left-handed world.
  glm::vec3 r = glm::cross(glm::vec3(0, 1, 0), glm::vec3(tangent.x, 0, tangent.z));
  const float l = glm::length(r);
  return l > 1e-6f ? r / l : glm::vec3(1, 0, 0);
}

void AutoplayPlanner::Plan(const SplinePositioner& river, float fromDistance, float toDistance, float startOffset,
                           float endOffset, const Settings& s, const BlockedQuery& blocked) {
  offsets_.clear();
  room_.clear();
  step_ = s.station;
  from_ = fromDistance;
  half_ = s.halfWidth;
  const int stations = std::max(2, static_cast<int>(std::ceil((toDistance - fromDistance) / s.station)) + 1);
  const int cells = static_cast<int>(std::round(2 * half_ / s.cell)) + 1;
  auto lateral = [&](int j) { return -half_ + static_cast<float>(j) * s.cell; };

  // What the hull would touch (hard) and what would come within the clearance (soft), station by
  // station; the hull is long, so a cell counts what lies within half a length before or after it.
  // A query is monotone in its radius: a cell clear at a radius is clear at every smaller one, so
  // a smaller radius is asked only where the larger one found something (`within`).
  using Grid = std::vector<std::vector<char>>;
  auto query = [&](float radius, const Grid* within) {
    Grid hit(static_cast<size_t>(stations), std::vector<char>(static_cast<size_t>(cells), 0));
    for (int i = 0; i < stations; ++i) {
      const SplinePositioner::SplinePointInfo p = river.GetPointAtDistance(from_ + static_cast<float>(i) * step_);
      const glm::vec3 right = RightOf(p.tangent);
      for (int j = 0; j < cells; ++j)
        if (!within || (*within)[static_cast<size_t>(i)][static_cast<size_t>(j)])
          hit[static_cast<size_t>(i)][static_cast<size_t>(j)] = blocked(p.position + right * lateral(j), radius) ? 1 : 0;
    }
    return hit;
  };
  auto probe = [&](const Grid& hit, float halfLength) {
    const int reach = static_cast<int>(std::ceil(halfLength / step_));
    Grid out = hit;
    for (int i = 0; i < stations; ++i)
      for (int j = 0; j < cells; ++j)
        for (int k = std::max(0, i - reach); k <= std::min(stations - 1, i + reach) && !out[static_cast<size_t>(i)][static_cast<size_t>(j)]; ++k)
          if (hit[static_cast<size_t>(k)][static_cast<size_t>(j)]) out[static_cast<size_t>(i)][static_cast<size_t>(j)] = 1;
    return out;
  };
  const float blockRadius = s.halfBeam + s.clearance, hardRadius = s.halfBeam + kLineTouch;
  const float certainRadius = std::max(kLineCertainMinRadius, s.halfBeam - kLineCertainInset);
  const Grid blockHits = query(blockRadius, nullptr);
  const Grid hardHits = query(hardRadius, hardRadius <= blockRadius ? &blockHits : nullptr);
  const Grid certainHits = query(certainRadius, certainRadius <= hardRadius ? &hardHits : nullptr);
  const Grid hard = probe(hardHits, s.halfLength);
  const Grid block = probe(blockHits, s.halfLength);
  // Where every line would graze something, one that only grazes beats one through the middle of
  // a rock or a bank: the hull's ends are narrower and a graze can be swerved round.
  const Grid certain = probe(certainHits, s.halfLength * kLineCertainLength);
  // Lateral room to the nearest cell within the clearance, for a line that keeps its distance.
  std::vector<std::vector<float>> room(static_cast<size_t>(stations), std::vector<float>(static_cast<size_t>(cells), half_));
  for (int i = 0; i < stations; ++i) {
    const auto& b = block[static_cast<size_t>(i)];
    auto& r = room[static_cast<size_t>(i)];
    float d = half_;
    for (int j = 0; j < cells; ++j) {
      d = b[static_cast<size_t>(j)] ? 0 : d + s.cell;
      r[static_cast<size_t>(j)] = d;
    }
    d = half_;
    for (int j = cells - 1; j >= 0; --j) {
      d = b[static_cast<size_t>(j)] ? 0 : d + s.cell;
      r[static_cast<size_t>(j)] = std::min(r[static_cast<size_t>(j)], d);
    }
  }

  // Cheapest line: smooth, clear of obstacles, keeping its distance, ending at the wanted offset.
  // Touching costs far more than coming close, so there is always a line, the least bad one.
  const int maxStep = std::max(1, static_cast<int>(std::floor(s.maxSlope * step_ / s.cell + 1e-4f)));
  std::vector<std::vector<float>> cost(static_cast<size_t>(stations), std::vector<float>(static_cast<size_t>(cells), kInf));
  std::vector<std::vector<int>> from(static_cast<size_t>(stations), std::vector<int>(static_cast<size_t>(cells), -1));
  auto cellCost = [&](int i, int j) {
    const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
    if (certain[a][b]) return kLineCertainCost;
    if (hard[a][b]) return kLineTouchCost;
    if (block[a][b]) return s.closeCost;
    return s.comfort / (room[a][b] + kLineRoomSoftening);
  };
  for (int j = 0; j < cells; ++j) {
    const float d = lateral(j) - startOffset;
    cost[0][static_cast<size_t>(j)] = d * d * kLineStartPull + cellCost(0, j);
  }
  for (int i = 1; i < stations; ++i) {
    // Towards the end the line turns to the offset the finish wants.
    const float t = static_cast<float>(i) / static_cast<float>(stations - 1);
    const float endPull = t > kLineEndFrom ? (t - kLineEndFrom) * kLineEndRamp : 0.0f;
    for (int j = 0; j < cells; ++j) {
      float best = kInf;
      int arg = -1;
      for (int k = std::max(0, j - maxStep); k <= std::min(cells - 1, j + maxStep); ++k) {
        const float c = cost[static_cast<size_t>(i - 1)][static_cast<size_t>(k)];
        const float dy = static_cast<float>(j - k) * s.cell;
        const float total = c + dy * dy * s.smoothness;
        if (total < best) {
          best = total;
          arg = k;
        }
      }
      const float e = lateral(j) - endOffset;
      cost[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          best + cellCost(i, j) + lateral(j) * lateral(j) * kLineMiddlePull + endPull * e * e * kLineEndPull;
      from[static_cast<size_t>(i)][static_cast<size_t>(j)] = arg;
    }
  }
  int j = -1;
  float best = kInf;
  for (int k = 0; k < cells; ++k) {
    const float e = lateral(k) - endOffset;
    const float c = cost[static_cast<size_t>(stations - 1)][static_cast<size_t>(k)] + e * e * kLineFinalPull;
    if (c < best) {
      best = c;
      j = k;
    }
  }
  std::vector<float> raw(static_cast<size_t>(stations), startOffset);
  room_.assign(static_cast<size_t>(stations), half_);
  if (j >= 0) {
    for (int i = stations - 1; i >= 0; --i) {
      raw[static_cast<size_t>(i)] = lateral(j);
      room_[static_cast<size_t>(i)] = room[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (i > 0) j = from[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (j < 0) break;
    }
  }
  // A light moving average takes the corners out of the grid line.
  constexpr size_t kSmooth = kLineSmoothStations;
  offsets_.resize(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    float sum = 0;
    int n = 0;
    for (size_t k = i >= kSmooth ? i - kSmooth : 0; k <= std::min(raw.size() - 1, i + kSmooth); ++k, ++n) sum += raw[k];
    offsets_[i] = sum / static_cast<float>(n);
  }
}

float AutoplayPlanner::OffsetAt(float distance) const {
  if (offsets_.empty()) return 0;
  const float x = std::clamp((distance - from_) / step_, 0.0f, static_cast<float>(offsets_.size() - 1));
  const size_t i = static_cast<size_t>(x);
  if (i + 1 >= offsets_.size()) return offsets_.back();
  const float f = x - static_cast<float>(i);
  return offsets_[i] * (1 - f) + offsets_[i + 1] * f;
}

float AutoplayPlanner::RoomAt(float distance) const {
  if (room_.empty()) return half_;
  const float x = std::clamp((distance - from_) / step_, 0.0f, static_cast<float>(room_.size() - 1));
  return room_[static_cast<size_t>(std::lround(x))];
}

glm::vec3 AutoplayPlanner::PointAt(const SplinePositioner& river, float distance) const {
  const SplinePositioner::SplinePointInfo p = river.GetPointAtDistance(distance);
  return p.position + RightOf(p.tangent) * OffsetAt(distance);
}

}  // namespace Keelhart
