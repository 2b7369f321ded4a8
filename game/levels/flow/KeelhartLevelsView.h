#pragma once
#include "CorvaneTools/views/Locations/LocationsView.h"

namespace Keelhart {

/// The game's locations view (mode instantiateTemplates, one template per authored level). Its
/// locations are found by the framework's LevelView, so the game's level view deriving from it is
/// found too.
class KeelhartLevelsView : public CorvaneTools::ECSGame::Locations::LevelsView<CorvaneTools::ECSGame::Locations::LevelView> {
 public:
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
  void ShowWinWindow() override;
  void ShowLoseWindow() override;

 private:
  static inline KeelhartLevelsView* instance_ = nullptr;
};

}  // namespace Keelhart
