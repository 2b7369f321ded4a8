#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/settings/BalanceSettings.h"

namespace Keelhart {

/// The game's money balance: what a won level pays.
class KeelhartMoneyConfig : public CorvaneTools::devtools::BalanceSettings<KeelhartMoneyConfig> {
 public:
  static constexpr int32_t kLevelWinMoneyBase = 50;
  static constexpr int32_t kLevelWinMoneyCoef = 0;

  int32_t levelWinMoneyBase = kLevelWinMoneyBase;
  /// Added per level index.
  int32_t levelWinMoneyCoef = kLevelWinMoneyCoef;

  /// Chance that the win window offers x3 instead of x2.
  [[nodiscard]] static float levelWinX3Chance() { return 0.25f; }
};
BOOST_DESCRIBE_STRUCT(KeelhartMoneyConfig, (), (levelWinMoneyBase, levelWinMoneyCoef))

}  // namespace Keelhart
