/*
 * Holds the table of boat tuning values a level may override and checks a JSON balance block
 * against it. CheckLevelBalance walks the block by type and field, finds the rule for the pair,
 * hands the value to CheckValue and stops at the first fault. Nothing is applied or changed here;
 * a block without faults yields an empty optional.
 */
#include "game/levels/data/LevelBalance.h"

#include <cmath>
#include <cstdio>

namespace Keelhart::leveldata {

namespace {

// Pushes are velocity changes per second and speeds are caps, so beyond these a boat crosses its
// own length in a physics step or two and passes through the walls; a feather-light or a
// mountain-heavy hull makes the tug-ship contacts blow up.
const BalanceFieldRule kRules[] = {
    {"TugboatConfig", "maxSpeed", false, 0.5, 25},   {"TugboatConfig", "moveForce", false, 0.5, 100},
    {"TugboatConfig", "mass", false, 10, 100000},    {"TugboatConfig", "rotationSpeed", false, 0.1, 20},
    {"ShipConfig", "maxSpeed", false, 0, 25},        {"ShipConfig", "moveForce", false, 0, 100},
    {"ShipConfig", "mass", false, 10, 100000},       {"ShipConfig", "HP", true, 1, 1000},
};

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Gives "TugboatConfig, ShipConfig". A type is skipped when its name already occurs in the text so
// far, which relies on no type name being part of another.
std::string TypeList() {
  std::string list;
  for (const BalanceFieldRule& r : kRules)
    if (list.find(r.type) == std::string::npos) list += (list.empty() ? "" : ", ") + std::string(r.type);
  return list;
}

// Both ends of the range are allowed. For a whole field the JSON type decides, not the value: an
// HP of 7 passes, 7.0 is refused.
std::optional<std::string> CheckValue(const nlohmann::json& v, const BalanceFieldRule& rule) {
  if (!v.is_number()) return rule.whole ? "should be a whole number" : "should be a number";
  if (rule.whole && !v.is_number_integer()) return "should be a whole number";
  const double d = v.get<double>();
  if (!std::isfinite(d)) return "should be a finite number";
  if (d < rule.min || d > rule.max)
    return "should be from " + Num(rule.min) + " to " + Num(rule.max) + ", got " + Num(d);
  return std::nullopt;
}

}  // namespace

std::span<const BalanceFieldRule> LevelBalanceRules() { return kRules; }

std::optional<BalanceFault> CheckLevelBalance(const nlohmann::json& balance, const std::string& path) {
  if (!balance.is_object()) return BalanceFault{path, "should be an object of balance types"};
  for (auto type = balance.begin(); type != balance.end(); ++type) {
    // With the path "balance" a fault in a ship's HP is reported at "balance.ShipConfig.HP".
    const std::string tpath = Join(path, type.key());
    bool known = false;
    for (const BalanceFieldRule& r : kRules) known = known || type.key() == r.type;
    if (!known) return BalanceFault{tpath, "not a balance type a level can set (" + TypeList() + ")"};
    if (!type->is_object()) return BalanceFault{tpath, "should be an object of field values"};
    for (auto field = type->begin(); field != type->end(); ++field) {
      const std::string fpath = Join(tpath, field.key());
      // A field counts only under its own type, so HP under TugboatConfig is unknown.
      const BalanceFieldRule* rule = nullptr;
      for (const BalanceFieldRule& r : kRules)
        if (type.key() == r.type && field.key() == r.field) rule = &r;
      if (!rule) return BalanceFault{fpath, "unknown field"};
      if (std::optional<std::string> fault = CheckValue(*field, *rule)) return BalanceFault{fpath, *fault};
    }
  }
  return std::nullopt;
}

}  // namespace Keelhart::leveldata
