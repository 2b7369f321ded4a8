#pragma once
#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "platform/core/Ref.h"

namespace Swellmark {
class HealthBar;
}

namespace Keelhart {

/// The game screen with the ship's health bar.
class KeelhartCoreGameView : public CorvaneTools::ECSGame::Locations::CoreGameView {
 public:
  platform::Ref<Swellmark::HealthBar> shipHealth;

  /// The current game screen, when it is this kind.
  [[nodiscard]] static KeelhartCoreGameView* instance() {
    return dynamic_cast<KeelhartCoreGameView*>(CoreGameView::instance());
  }
};

}  // namespace Keelhart
