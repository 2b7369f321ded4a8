#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "game/autoplay/AutoplayTuning.h"

namespace Keelhart {

class SplinePositioner;

/// The line the ship should follow down the river: a lateral offset (metres to the right of the
/// river's direction of travel) for every couple of metres along the spline, chosen once per
/// level so that the hull keeps clear of the banks and of every obstacle.
class AutoplayPlanner {
 public:
  struct Settings {
    float station = AutoplayTuning::kLineStation;       ///< metres between planned stations along the river
    float cell = AutoplayTuning::kLineCell;             ///< lateral resolution in metres
    float halfBeam = 1.5f;                              ///< the ship's half width
    float halfLength = 6.0f;                            ///< the ship's half length
    float clearance = AutoplayTuning::kClearance;       ///< kept free beside the hull
    float maxSlope = AutoplayTuning::kLineMaxSlope;     ///< lateral metres per metre of travel the ship can manage
    float halfWidth = 12.0f;                            ///< half the river's width: the search stays inside it
    float smoothness = AutoplayTuning::kLineSmoothness; ///< cost of a metre of lateral change, squared
    float comfort = AutoplayTuning::kLineComfort;       ///< weight of keeping away from things beyond the clearance
    float closeCost = AutoplayTuning::kLineCloseCost;   ///< cost of a station inside the clearance
  };

  /// Plans from `fromDistance` to `toDistance` along the river, starting at `startOffset` and
  /// ending near `endOffset`. The banks and obstacles are found with physics queries: `blocked`
  /// tells whether a point of the water surface is too close to something the hull must not touch,
  /// and must be monotone in `radius` (whatever lies within a radius lies within every larger one).
  using BlockedQuery = std::function<bool(const glm::vec3& point, float radius)>;
  void Plan(const SplinePositioner& river, float fromDistance, float toDistance, float startOffset, float endOffset,
            const Settings& s, const BlockedQuery& blocked);

  [[nodiscard]] bool empty() const { return offsets_.empty(); }
  /// The planned offset at a distance along the river (clamped to the planned stretch).
  [[nodiscard]] float OffsetAt(float distance) const;
  /// The world point of the line at a distance along the river.
  [[nodiscard]] glm::vec3 PointAt(const SplinePositioner& river, float distance) const;
  [[nodiscard]] float from() const { return from_; }
  [[nodiscard]] float to() const { return from_ + static_cast<float>(offsets_.empty() ? 0 : offsets_.size() - 1) * step_; }
  /// Lateral room (metres) left at the planned offset; small where the line squeezes past.
  [[nodiscard]] float RoomAt(float distance) const;

  /// The right of travel for a river tangent.
  [[nodiscard]] static glm::vec3 RightOf(const glm::vec3& tangent);

 private:
  std::vector<float> offsets_;
  std::vector<float> room_;
  float from_ = 0, step_ = 2, half_ = 0;
};

}  // namespace Keelhart
