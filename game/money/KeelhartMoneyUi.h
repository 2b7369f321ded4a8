#pragma once
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class UIImage;
class UIText;
}  // namespace platform

namespace Keelhart {

/// The game's money counter.
class KeelhartMoneyView : public CorvaneTools::ui::PlayerMoneyView {
 public:
  /// Flashes the amount red: the answer to a purchase the money does not cover.
  platform::Ref<CorvaneTools::ui::TweenInTime> notEnoughTween;
  /// Two flashes of notEnoughTween, from the start.
  void PlayNotEnough();
  /// The latest counter of the game, or null.
  [[nodiscard]] static KeelhartMoneyView* Current();
};

/// The counter in the game's look: a gold coin over the end of a dark pill with the amount.
struct MoneyCounterUi {
  platform::Ref<KeelhartMoneyView> view;
  platform::Ref<platform::UIText> amount;
  platform::Ref<platform::UIImage> icon;

  /// Builds it at the top right of `area` (a rectangle stretched over the safe area).
  static MoneyCounterUi Build(platform::SceneObject& area);
};

}  // namespace Keelhart
