#pragma once
#include <cstdint>

#include "CorvaneTools/ECSGame/Skins/SkinsController.h"

namespace Keelhart {

/// The tug skins, bought for soft money at a price that doubles with every skin owned.
class KeelhartMoneySkinController : public CorvaneTools::ECSGame::MoneySkinController {
 public:
  /// priceBase x priceMul^(k - 1) (the power through a 32-bit float, halves to even), from
  /// KeelhartMoneySkinConfig or its initial values; pinned at the largest 32-bit price.
  [[nodiscard]] int32_t GetSkinPrice(int32_t unlockedSkinsCount) const override;
};

/// The framework's progress skins; this game gives them no progress.
class KeelhartProgressSkinController : public CorvaneTools::ECSGame::ProgressSkinController {
 public:
  /// A uniform draw in [percentsPerLevelMin, percentsPerLevelMax] of KeelhartProgressSkinConfig.
  [[nodiscard]] int32_t GetPercentsPerLevel() const override;
};

}  // namespace Keelhart
