#pragma once
#include <optional>

#include "platform/core/Component.h"

namespace Keelhart {

class FinishArea;
class Ship;

/// Notices a level that cannot go on: while the level is played (the ship under way, neither
/// waiting at the finish to be parked by hand nor gliding into its berth), the ship has come no
/// nearer the finish, along the river, for kStuckSeconds of game time. The game screen then offers
/// a restart. On the level's root, beside its KeelhartLevelView.
class StuckWatch : public platform::Component {
 public:
  static constexpr float kStuckSeconds = 8.0f;
  /// Metres nearer the finish than ever before that count as progress.
  static constexpr float kProgressMetres = 0.5f;

  /// The watch of the level shown last; null when there is none.
  [[nodiscard]] static StuckWatch* instance() { return instance_; }

  [[nodiscard]] bool stuck() const { return stalled_ >= kStuckSeconds; }
  [[nodiscard]] float stalledSeconds() const { return stalled_; }
  /// One step: `remaining` metres to the finish, after `dt` seconds of game time; a step that does
  /// not count (the level not under way) starts the watch afresh.
  void Step(float remaining, float dt, bool counting);

  void Awake() override { instance_ = this; }
  void OnDestroy() override;
  void Update() override;

 private:
  /// Metres the ship has still to go to the berth: along the river where there is one.
  float Remaining(const Ship& ship, const FinishArea& finish);
  static inline StuckWatch* instance_ = nullptr;
  std::optional<float> berthAlong_;
  float best_ = 0, stalled_ = 0;
  bool watching_ = false;
};

}  // namespace Keelhart
