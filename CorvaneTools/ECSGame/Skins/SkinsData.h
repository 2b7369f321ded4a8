#pragma once
#include <boost/describe.hpp>
#include <cstdint>

namespace CorvaneTools::ECSGame {

/// Tag of the money-skin collection's entity.
struct MoneySkin {
  bool _ = false;
};
BOOST_DESCRIBE_STRUCT(MoneySkin, (), (_))

/// The progress-skin collection's record: how far the next unlock is.
struct ProgressSkin {
  int32_t percentsProgress = 0;
  int32_t skinIndToUnlock = 0;
};
BOOST_DESCRIBE_STRUCT(ProgressSkin, (), (percentsProgress, skinIndToUnlock))

/// A skin collection's active skin.
struct SkinsData {
  int32_t activeSkinInd = 0;
};
BOOST_DESCRIBE_STRUCT(SkinsData, (), (activeSkinInd))

/// Buffer element: one skin of a collection.
struct Skin {
  bool locked = false;
};
BOOST_DESCRIBE_STRUCT(Skin, (), (locked))

}  // namespace CorvaneTools::ECSGame
