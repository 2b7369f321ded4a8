#pragma once
#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ECSGame/Skins/SkinsData.h"

namespace CorvaneTools::ECSGame {

/// A collection of skins; the game specialises it.
class SkinsController : public Controller {
 public:
  [[nodiscard]] int updateEvery() const override { return 2; }
};
/// Skins whose saved record is the component T.
template <class T>
class SkinsControllerT : public SkinsController {};

/// Skins bought for money; its active skin selects the tug's look.
class MoneySkinController : public SkinsControllerT<MoneySkin> {};
/// Skins earned by progress.
class ProgressSkinController : public SkinsControllerT<ProgressSkin> {};

}  // namespace CorvaneTools::ECSGame
