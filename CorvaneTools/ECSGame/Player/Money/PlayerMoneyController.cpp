#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/Player/PlayerController.h"

namespace CorvaneTools::ECSGame::Player::Money {

double PlayerMoneyController::amount() const {
  const Entity player = ECSUtils::GetSingleEntity<IsPlayer>(true);
  PlayerMoney money;
  return !player.IsNull() && ECSUtils::TryGetComponent(player, money) ? money.amount : 0.0;
}

}  // namespace CorvaneTools::ECSGame::Player::Money
