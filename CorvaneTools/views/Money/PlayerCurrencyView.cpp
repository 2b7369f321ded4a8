/*
 * Drives the currency counters and the income multiplier label. Each frame a counter asks its
 * subclass for the real amount, moves the shown amount part of the way there and writes the text
 * through the virtual `ShowValue`. `PlayerMoneyView` runs the same chase for income, with both
 * figures read from `PlayerMoneyController`. `Show` skips the chase by setting the shown figures
 * directly.
 */
#include "CorvaneTools/views/Money/PlayerCurrencyView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/settings/Haptic.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ui {

using ECSGame::Player::Money::MoneyText;
using ECSGame::Player::Money::PlayerMoneyController;

// Lands exactly on the target instead of overshooting: from 10 towards 4 with a step of 2.5 the
// results are 7.5, 5 and then 4.
double MoveTowards(double current, double target, double maxDelta) {
  if (maxDelta >= std::fabs(current - target)) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// ---- PlayerCurrencyView ----

void PlayerCurrencyView::Awake() { instance = this; }

void PlayerCurrencyView::OnDestroy() {
  // A counter created later may already hold the slot, so only the current holder clears it.
  if (instance == this) instance = nullptr;
}

void PlayerCurrencyView::SetText(platform::UIText* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

std::string PlayerCurrencyView::ToShownMoney(double amount, bool dollarSign) {
  return MoneyText::ToShownMoney(amount, dollarSign);
}

void PlayerCurrencyView::ShowValue(double value) {
  shownValue_ = value;
  SetText(money.get(), ToShownMoney(value, false));
}

void PlayerCurrencyView::Show(double value) {
  shownValue_ = value;
  ShowValue(value);
}

void PlayerCurrencyView::Bump() {
  services::Haptic::Vibrate();
  if (moneyIcoTween) moneyIcoTween->PlayOnce();
}

void PlayerCurrencyView::Update() {
  const double real = realValue();
  // The step scales with the amount, so small and large sums catch up in similar time. At
  // `addSpeed` 10 and a 0.016 s frame it is 16 % of the larger value: 0 to 1000 moves 160 a frame
  // and arrives on the seventh.
  const double step = std::max(shownValue_, real) * addSpeed * platform::Time::deltaTime();
  shownValue_ = MoveTowards(shownValue_, real, step);
  ShowValue(shownValue_);
}

platform::SceneObject* PlayerCurrencyView::iconObject() const {
  if (!moneyIcoTween) return nullptr;
  if (auto* scale = dynamic_cast<TweenScale*>(moneyIcoTween.get()); scale && scale->tgt) return scale->tgt.get();
  return &moneyIcoTween->sceneObject();
}

// ---- PlayerMoneyView ----

void PlayerMoneyView::Awake() {
  PlayerCurrencyView::Awake();
  // This is `PlayerMoneyView`'s own static, which hides the base one, so each has to be set and
  // cleared separately.
  instance = this;
}

void PlayerMoneyView::OnDestroy() {
  if (instance == this) instance = nullptr;
  PlayerCurrencyView::OnDestroy();
}

double PlayerMoneyView::realValue() const { return PlayerMoneyController::GetData().amount; }
double PlayerMoneyView::realIncome() const { return PlayerMoneyController::GetData().income; }

void PlayerMoneyView::ShowValue(double value) {
  shownValue_ = value;
  SetText(money.get(), ToShownMoney(value, dollarSign));
}

void PlayerMoneyView::ShowIncome(double value) {
  shownIncome_ = value;
  if (income) SetText(income.get(), "+" + ToShownMoney(value, dollarSign) + " /min");
}

void PlayerMoneyView::Update() {
  PlayerCurrencyView::Update();
  const double real = realIncome();
  const double step = std::max(shownIncome_, real) * addSpeed * platform::Time::deltaTime();
  ShowIncome(MoveTowards(shownIncome_, real, step));
}

void PlayerMoneyView::Show(double value, double incomeValue) {
  // The base `Show` still dispatches to this class's `ShowValue`, so the dollar sign is kept.
  PlayerCurrencyView::Show(value);
  ShowIncome(incomeValue);
}

// ---- IncomeMultiplierView ----

void IncomeMultiplierView::FixedUpdate() {
  auto* controller = PlayerMoneyController::instance();
  if (!controller) return;
  const auto [product, remaining] = controller->GetIncomeMultiplierDuration();
  // A remaining time of FLT_MAX means that no multiplier runs; the labels then keep their last
  // text under the hidden parent.
  const bool running = remaining < FLT_MAX;
  if (activeParent && activeParent->activeSelf() != running) activeParent->SetActive(running);
  if (!running) return;
  if (multiplierLabel) multiplierLabel->text = "x" + std::to_string(static_cast<long long>(std::nearbyint(product)));
  if (remainingTime) remainingTime->text = "(" + Utils::ToShownTime(remaining) + ")";
}

}  // namespace CorvaneTools::ui
