/*
 * Offers an amount plainly or multiplied and leads both choices into OnPressed: the x1 button
 * directly, the x3 button once its ad has succeeded. Show must set the callbacks and the
 * multiplier before a press can report anything.
 */
#include "CorvaneTools/services/ads/X1X3EarningView.h"

#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"

namespace CorvaneTools::services {

using ECSGame::Player::Money::MoneyText;

void X1X3EarningView::Awake() {
  if (WatchAdButtonView* b = x3Button.get()) {
    platform::Ref<X1X3EarningView> self(this);
    // A lambda without parameters picks the overload that filters out failed ads, so an aborted
    // one never lands here.
    b->SubscribeAdWatched([self] {
      if (X1X3EarningView* v = self.get()) v->OnPressed(true);
    });
  }
  if (platform::Button* b = x1Button.get()) x1Token_ = b->onClick.Subscribe([this] { OnPressed(false); });
}

void X1X3EarningView::OnDestroy() {
  if (platform::Button* b = x1Button.get()) b->onClick.Unsubscribe(x1Token_);
}

void X1X3EarningView::Show(double amount, std::function<void(double)> onMultiplier, double m) {
  // Passing null for the other callback clears what an earlier Show may have left there.
  Show(amount, std::move(onMultiplier), nullptr, m);
}

void X1X3EarningView::Show(double amount, std::function<void(bool)> onMultiplied, double m) {
  Show(amount, nullptr, std::move(onMultiplied), m);
}

void X1X3EarningView::Show(double amount, std::function<void(double)> onMultiplier, std::function<void(bool)> onMultiplied,
                           double m) {
  onPressedMultiplier = std::move(onMultiplier);
  onPressedMultiplied = std::move(onMultiplied);
  multiplier = m;
  // With an amount of 250 and a multiplier of 3 the texts show 250 and 750, while the callbacks
  // later get the factor or the flag, not the amount.
  if (platform::UIText* t = x1Amount.get()) t->text = MoneyText::ToShownMoney(amount, dollarSign);
  if (platform::UIText* t = x3Amount.get()) t->text = MoneyText::ToShownMoney(amount * multiplier, dollarSign);
}

void X1X3EarningView::OnPressed(bool multiplied) {
  // Copies: a callback may show the widget again with new ones.
  const auto byMultiplier = onPressedMultiplier;
  const auto byFlag = onPressedMultiplied;
  if (byMultiplier) byMultiplier(multiplied ? multiplier : 1.0);
  if (byFlag) byFlag(multiplied);
}

}  // namespace CorvaneTools::services
