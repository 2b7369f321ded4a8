/*
 * Computes the two tuned numbers of the skins: the next price and the progress per level. Both
 * read the live config component when there is one and its constants otherwise.
 */
#include "game/skins/KeelhartSkinControllers.h"

#include <algorithm>
#include <climits>

#include "CorvaneTools/common/Utils.h"
#include "game/skins/KeelhartSkinConfigs.h"

namespace Keelhart {

int32_t KeelhartMoneySkinController::GetSkinPrice(int32_t unlockedSkinsCount) const {
  const KeelhartMoneySkinConfig* config = KeelhartMoneySkinConfig::instance;
  const int32_t base = config ? config->priceBase : KeelhartMoneySkinConfig::kPriceBase;
  const int32_t mul = config ? config->priceMul : KeelhartMoneySkinConfig::kPriceMul;
  // With 200 and 2, one owned skin gives 200 x 2^0 = 200 and four give 200 x 2^3 = 1600.
  const int64_t power = CorvaneTools::Utils::Pow(mul, unlockedSkinsCount - 1);
  // Past 24 owned skins (with the initial values) the price no longer fits: it stays at the top.
  const int64_t price = static_cast<int64_t>(base) * power;
  return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

int32_t KeelhartProgressSkinController::GetPercentsPerLevel() const {
  const KeelhartProgressSkinConfig* config = KeelhartProgressSkinConfig::instance;
  const int32_t lo = config ? config->percentsPerLevelMin : KeelhartProgressSkinConfig::kPercentsPerLevelMin;
  const int32_t hi = config ? config->percentsPerLevelMax : KeelhartProgressSkinConfig::kPercentsPerLevelMax;
  // Ordering the bounds keeps the range valid when the config has them swapped.
  return CorvaneTools::Utils::Random(std::min(lo, hi), std::max(lo, hi));
}

}  // namespace Keelhart
