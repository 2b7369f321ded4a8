#pragma once
#include <boost/describe.hpp>
#include "CorvaneTools/settings/BalanceSettings.h"

namespace Keelhart {

/// The game's general balance settings; the latest one is `instance`.
class GameConfig : public CorvaneTools::devtools::BalanceSettings<GameConfig> {
 public:
  /// Selects the realistic water material (and the matching foam) for water created afterwards.
  bool realisticWater = false;


  BOOST_DESCRIBE_CLASS(GameConfig, (), (realisticWater), (), ())
};

}  // namespace Keelhart
