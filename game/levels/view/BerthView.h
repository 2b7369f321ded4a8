#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class MeshRenderer;
class Transform;
}  // namespace platform

namespace Keelhart {

class FinishArea;
class RiverWater;
class Ship;

/// Draws the finish's parking point as a berth on the water: a frame the ship's footprint fits,
/// with a chevron at its head pointing the way the ship must lie, lit while the ship is within the
/// parking tolerance (FinishArea::IsShipParked). Painted over the water (it rides the waves at its
/// centre) and under the boats.
class BerthView : public platform::Component {
 public:
  /// Clearance around the ship's footprint on every side, metres.
  static constexpr float kMargin = 0.6f;
  /// Width of the frame's strips, metres.
  static constexpr float kStrip = 0.5f;
  /// Height above the water at the berth's centre, metres.
  static constexpr float kLift = 0.05f;
  static constexpr glm::vec4 kUnlitColor{1.0f, 0.86f, 0.28f, 1.0f};
  static constexpr glm::vec4 kLitColor{0.35f, 1.0f, 0.45f, 1.0f};

  platform::Ref<FinishArea> finish;
  platform::Ref<Ship> ship;
  platform::Ref<RiverWater> river;
  /// The frame's renderer, on this object.
  platform::Ref<platform::MeshRenderer> frame;
  /// The ship's footprint (across, along), metres; the berth is this plus the margin.
  glm::vec2 footprint{3.0f, 12.0f};

  /// The ship lies in the berth within the tolerance.
  [[nodiscard]] bool lit() const { return lit_; }

  /// Builds the berth for `finish` on a child object of `parent`, sized for `ship` (its box
  /// collider's footprint, or the default).
  static BerthView* Create(platform::SceneObject& parent, FinishArea& finish, Ship* ship);

  void Start() override;
  void LateUpdate() override;

 private:
  void SetLit(bool lit);
  bool lit_ = false;
};

}  // namespace Keelhart
