#pragma once
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"
#include "game/levels_flow/KeelhartLevelsController.h"

namespace Keelhart {

/// The game's clock; offline time means nothing to it.
class KeelhartGameTime : public CorvaneTools::ECSGame::GameTimeController {
 public:
  void ApplyOfflineTime(float /*seconds*/, CorvaneTools::ECSGame::OfflineType /*type*/) override {}
};

/// The game's soft money.
class KeelhartMoneyController : public CorvaneTools::ECSGame::Player::Money::PlayerMoneyController {};

/// When to ask the player for a rating.
class KeelhartRateApp : public CorvaneTools::ECSGame::Controller {
 public:
  [[nodiscard]] int updateEvery() const override { return 30; }
};

class KeelhartMoneySkinController : public CorvaneTools::ECSGame::MoneySkinController {};
class KeelhartProgressSkinController : public CorvaneTools::ECSGame::ProgressSkinController {};

}  // namespace Keelhart
