#pragma once
#include <string>

namespace CorvaneTools::ECSGame::Player::Money {

/// The money texts every view shows (durations: Utils::ToShownTime).
class MoneyText {
 public:
  MoneyText() = delete;
  /// Whole numbers below 10000 (through a 32-bit float, halves to even); above, three significant
  /// places before a suffix: 15K, 123.5K, 1.235M, 2.5B ... up to TTTT (below 10^51).
  [[nodiscard]] static std::string ToStringWithSuffixes(double value);
  /// ToStringWithSuffixes with a leading "$" when `dollarSign`.
  [[nodiscard]] static std::string ToShownMoney(double amount, bool dollarSign);
};

}  // namespace CorvaneTools::ECSGame::Player::Money
