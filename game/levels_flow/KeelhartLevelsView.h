#pragma once
#include "CorvaneTools/ECSGame/Locations/LocationsView.h"
#include "platform/core/Routine.h"

namespace Keelhart {

/// The game's locations view (mode instantiateTemplates, one template per authored level). Its
/// locations are found by the framework's LevelView, so the game's level view deriving from it is
/// found too.
class KeelhartLevelsView : public CorvaneTools::ECSGame::Locations::LevelsView<CorvaneTools::ECSGame::Locations::LevelView> {
 public:
  /// Real seconds a finished level stays on screen before the game moves on: the parked ship, or
  /// the whole of the sinking.
  static constexpr float kWinMoveOnDelay = 3.0f;
  static constexpr float kLoseMoveOnDelay = 6.0f;

  [[nodiscard]] static KeelhartLevelsView* instance() { return instance_; }
  void Awake() override {
    LevelsView::Awake();
    instance_ = this;
  }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
    LevelsView::OnDestroy();
  }
  /// The game never opens the change-location window by itself.
  void ShowChangeLocationWindow() override {}
  /// Until the end-of-level windows exist, a won level moves on to the next one and a lost one
  /// starts again, each from its main menu, as their buttons will.
  void ShowWinWindow() override { StartRoutine(MoveOn(true)); }
  void ShowLoseWindow() override { StartRoutine(MoveOn(false)); }

 private:
  platform::Routine MoveOn(bool won);
  static inline KeelhartLevelsView* instance_ = nullptr;
};

}  // namespace Keelhart
