#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace CorvaneTools::ECSGame::Player::Money {
namespace {

constexpr std::array<const char*, 16> kSuffixes = {"K",  "M",  "B",  "T",  "aa", "ab", "ac",   "ad",
                                                   "ae", "af", "ag", "ai", "ak", "MTTT", "BTTT", "TTTT"};

/// The shortest text that reads back as the value, without an exponent.
std::string Shortest(double v, std::chars_format format) {
  std::array<char, 400> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, format);
  return ec == std::errc{} ? std::string(buf.data(), end) : std::string();
}

/// value rounded to `digits` decimals with halves to even, by scaling as the common runtimes do.
double RoundDecimals(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::nearbyint(value * scale) / scale;
}

}  // namespace

std::string MoneyText::ToStringWithSuffixes(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value < 10000) {
    // The 32-bit float is part of the format: negative amounts far below zero lose their low digits.
    const float rounded = std::nearbyint(static_cast<float>(value));
    if (std::fabs(rounded) < 9.0e18f) return std::to_string(static_cast<long long>(rounded));
    return Shortest(static_cast<double>(rounded), std::chars_format::fixed);
  }
  const auto e = static_cast<int>(std::log10(value));
  const int g = e / 3;
  const double number = RoundDecimals(value / std::pow(10.0, 3 * g), 3 - e % 3);
  // Past the suffix list (10^51 and more) the number keeps its exponent instead.
  if (g > static_cast<int>(kSuffixes.size())) return Shortest(value, std::chars_format::scientific);
  return Shortest(number, std::chars_format::fixed) + kSuffixes[static_cast<size_t>(g - 1)];
}

std::string MoneyText::ToShownMoney(double amount, bool dollarSign) {
  return dollarSign ? "$" + ToStringWithSuffixes(amount) : ToStringWithSuffixes(amount);
}

}  // namespace CorvaneTools::ECSGame::Player::Money
