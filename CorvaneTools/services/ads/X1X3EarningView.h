#pragma once
#include <functional>

#include "CorvaneTools/services/ads/WatchAdButtonView.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::services {

/// Two ways to take an amount: plainly (x1) or multiplied for a rewarded ad (x3). It shows both
/// amounts and tells its callbacks which one the player took.
class X1X3EarningView : public platform::Component {
 public:
  platform::Ref<platform::UIText> x1Amount;
  platform::Ref<platform::UIText> x3Amount;
  platform::Ref<WatchAdButtonView> x3Button;
  platform::Ref<platform::Button> x1Button;
  bool dollarSign = true;
  /// Called with the multiplier taken: `multiplier` after an ad, else 1.
  std::function<void(double)> onPressedMultiplier;
  /// Called with whether the multiplied amount was taken.
  std::function<void(bool)> onPressedMultiplied;
  double multiplier = 3.0;

  void Show(double amount, std::function<void(double)> onPressedMultiplier, double multiplier);
  void Show(double amount, std::function<void(bool)> onPressedMultiplied, double multiplier);
  void Show(double amount, std::function<void(double)> onPressedMultiplier, std::function<void(bool)> onPressedMultiplied,
            double multiplier);
  void OnPressed(bool multiplied);

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Event<>::Token x1Token_ = 0;
};

}  // namespace CorvaneTools::services
