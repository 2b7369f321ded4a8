#pragma once
#include <string>

#include "CorvaneTools/ui/TweenInTime.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// A currency counter: its text runs towards the real amount, never past it, and its icon bumps
/// when a coin of a payment arrives.
class PlayerCurrencyView : public platform::Component {
 public:
  platform::Ref<platform::UIText> money;
  /// How fast the shown value catches up, as a share of the larger value per second.
  float addSpeed = 10.0f;
  /// The latest created counter.
  static inline PlayerCurrencyView* instance = nullptr;
  [[nodiscard]] double shownValue() const { return shownValue_; }
  /// The counter icon's one-shot tween; its object is where the coins fly.
  platform::Ref<TweenInTime> moneyIcoTween;

  void Awake() override;
  [[nodiscard]] virtual double realValue() const = 0;
  virtual void ShowValue(double shownValue);
  /// One haptic tick and one play of the icon's tween.
  virtual void Bump();
  void Update() override;
  void OnDestroy() override;

  /// "$" + ToStringWithSuffixes(amount) with the sign, else ToStringWithSuffixes(amount).
  [[nodiscard]] static std::string ToShownMoney(double amount, bool dollarSign);
  /// Shows `shownValue` at once.
  void Show(double shownValue);
  /// The object the coins fly to: the icon tween's target, else the tween's own object.
  [[nodiscard]] platform::SceneObject* iconObject() const;

 protected:
  /// Sets the label's text when it differs.
  static void SetText(platform::UIText* label, const std::string& text);
  double shownValue_ = 0;
};

/// The soft-money counter, with an optional income label.
class PlayerMoneyView : public PlayerCurrencyView {
 public:
  static inline PlayerMoneyView* instance = nullptr;
  /// "+<income> /min"; may be absent.
  platform::Ref<platform::UIText> income;
  bool dollarSign = true;
  [[nodiscard]] double shownIncome() const { return shownIncome_; }

  void Awake() override;
  void OnDestroy() override;
  [[nodiscard]] double realValue() const override;
  [[nodiscard]] double realIncome() const;
  void ShowValue(double shownValue) override;
  virtual void ShowIncome(double shownIncome);
  void Update() override;
  void Show(double shownValue, double shownIncome);

 private:
  double shownIncome_ = 0;
};

/// A counter of a currency this game does not store: it always reads -1.
class HardCurrencyView : public PlayerCurrencyView {
 public:
  platform::Ref<TweenInTime> notEnoughTween;
  [[nodiscard]] double realValue() const override { return -1; }
};

/// Shows the running income multipliers: their product and the least remaining time.
class IncomeMultiplierView : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> activeParent;
  platform::Ref<platform::UIText> multiplierLabel;
  platform::Ref<platform::UIText> remainingTime;
  void FixedUpdate() override;
};

/// MoveTowards(c, t, d): t when d >= |c - t|, else c moved by d towards t.
[[nodiscard]] double MoveTowards(double current, double target, double maxDelta);

}  // namespace CorvaneTools::ui
