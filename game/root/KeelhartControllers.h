#pragma once
#include <cmath>
#include <cstdint>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/rateus/KeelhartRateApp.h"
#include "game/skins/KeelhartSkinControllers.h"

namespace Keelhart {

/// The game's clock; offline time means nothing to it.
class KeelhartGameTime : public CorvaneTools::ECSGame::GameTimeController {
 public:
  void ApplyOfflineTime(float /*seconds*/, CorvaneTools::ECSGame::OfflineType /*type*/) override {}
};

/// The game's soft money: a new world starts with none.
class KeelhartMoneyController : public CorvaneTools::ECSGame::Player::Money::PlayerMoneyController {
 public:
  void InitDefault() override {
    PlayerMoneyController::InitDefault();
    SetStartMoney(0);
  }
  /// The money as a whole number: through a 32-bit float, rounded with halves to even.
  [[nodiscard]] int64_t amount() const {
    const float rounded = std::nearbyint(static_cast<float>(PlayerMoneyController::amount()));
    // 64 bits hold every whole amount a player can earn; beyond them the value is pinned, not wrapped.
    if (!(std::fabs(rounded) < 9.2e18f)) return rounded > 0 ? INT64_MAX : INT64_MIN;
    return static_cast<int64_t>(rounded);
  }
  /// Pays a level's win money soaked, in soft money.
  void AddWinMoney(double value) { AddMoneySoaked(value, 1.0, CorvaneTools::ECSGame::Player::Money::CurrencyType::Soft); }
};

}  // namespace Keelhart
