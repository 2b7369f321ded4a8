#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

namespace Keelhart::leveldata {

/// One boat tuning value a level may override, and the range the game can still simulate.
struct BalanceFieldRule {
  const char* type;
  const char* field;
  /// A whole number (the field is an integer).
  bool whole;
  double min;
  double max;
};

/// Every value a level's `balance` may set, by balance type and field.
[[nodiscard]] std::span<const BalanceFieldRule> LevelBalanceRules();

/// What is wrong with a balance block: the field path below `path` and the fault.
struct BalanceFault {
  std::string path;
  std::string what;
};

/// Checks a level's balance overrides ({"ShipConfig": {"HP": 7}, ...}) against the rules: an
/// unknown type or field, a value of the wrong kind, one that is not finite or one out of its range.
[[nodiscard]] std::optional<BalanceFault> CheckLevelBalance(const nlohmann::json& balance, const std::string& path);

}  // namespace Keelhart::leveldata
