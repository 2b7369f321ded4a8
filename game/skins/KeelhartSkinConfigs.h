#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/settings/BalanceSettings.h"

namespace Keelhart {

/// The price of the tug skins: priceBase x priceMul^(owned - 1).
class KeelhartMoneySkinConfig : public CorvaneTools::devtools::BalanceSettings<KeelhartMoneySkinConfig> {
 public:
  static constexpr int32_t kPriceBase = 200;
  static constexpr int32_t kPriceMul = 2;

  int32_t priceBase = kPriceBase;
  int32_t priceMul = kPriceMul;
};
BOOST_DESCRIBE_STRUCT(KeelhartMoneySkinConfig, (), (priceBase, priceMul))

/// The share of a progress skin one won level gives, drawn anew each time in [min, max].
class KeelhartProgressSkinConfig : public CorvaneTools::devtools::BalanceSettings<KeelhartProgressSkinConfig> {
 public:
  static constexpr int32_t kPercentsPerLevelMin = 20;
  static constexpr int32_t kPercentsPerLevelMax = 40;

  int32_t percentsPerLevelMin = kPercentsPerLevelMin;
  int32_t percentsPerLevelMax = kPercentsPerLevelMax;
};
BOOST_DESCRIBE_STRUCT(KeelhartProgressSkinConfig, (), (percentsPerLevelMin, percentsPerLevelMax))

}  // namespace Keelhart
