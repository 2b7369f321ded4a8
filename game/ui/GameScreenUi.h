#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class Button;
class UIImage;
}  // namespace platform

namespace Keelhart {

class KeelhartLevelView;
class StuckWatch;

/// A hand that shows a drag, over and over in real time: it presses beside a joystick ring, drags
/// away from it and lifts.
class DragHandDemo : public platform::Component {
 public:
  static constexpr float kPeriodSeconds = 2.4f;
  platform::RectRef hand;
  platform::RectRef ring;
  /// The hand's pictures (its outline under its fill) and the ring's, faded in and out.
  platform::Ref<platform::UIImage> handOutline, handFill, ringImage;
  /// Where the press lands and where the drag ends, in the parent's units.
  glm::vec2 from{0.0f}, to{0.0f};

  void OnEnable() override { elapsed_ = 0; }
  void Update() override;

 private:
  float elapsed_ = 0;
};

/// Which of the game screen's offers and hints show, each frame: the restart offer while the
/// level's StuckWatch says the ship is stuck; on the first level, until the player first steers,
/// the goal and the hand; on a manual-parking level, once the ship waits at the finish, the hint to
/// push it into its berth.
class GameScreenHints : public platform::Component {
 public:
  /// The level index (currLocationInd) that gets the first-time guidance.
  static constexpr int kGuidedLevel = 0;

  platform::Ref<platform::SceneObject> stuckOffer;
  platform::Ref<platform::SceneObject> goalHint;
  platform::Ref<platform::SceneObject> parkingHint;
  platform::Ref<platform::Button> stuckRestart;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  platform::Ref<KeelhartLevelView> view_;
  platform::Ref<StuckWatch> watch_;  ///< the shown level's, found when the level changes
  bool steered_ = false;
  uint64_t restartToken_ = 0;
};

/// The game screen's controls and hints, built over its safe area.
struct GameScreenUi {
  /// The pause button, at the top right below the money counter.
  platform::Ref<platform::Button> pause;
  /// The restart offered when the ship is stuck, and its holder.
  platform::Ref<platform::Button> stuckRestart;
  platform::Ref<platform::SceneObject> stuckOffer;
  /// The first level's goal with the dragging hand, and the manual-parking hint.
  platform::Ref<platform::SceneObject> goalHint;
  platform::Ref<platform::SceneObject> parkingHint;
  platform::Ref<GameScreenHints> hints;

  static GameScreenUi Build(platform::SceneObject& safeArea);
};

}  // namespace Keelhart
