#pragma once
#include <boost/describe.hpp>

#include "CorvaneTools/ECSGame/Controller.h"

namespace CorvaneTools::ECSGame::Player::Money {

enum class CurrencyType { Soft = 0, Hard = 1 };
BOOST_DESCRIBE_ENUM(CurrencyType, Soft, Hard)

/// The player's soft money, on the player entity.
struct PlayerMoney {
  double amount = 0;
  double income = 0;
  float remainingToUpdate = 0;
};
BOOST_DESCRIBE_STRUCT(PlayerMoney, (), (amount, income, remainingToUpdate))

/// A timed multiplier of the player's income.
struct IncomeMultiplier {
  double multiplier = 0;
};
BOOST_DESCRIBE_STRUCT(IncomeMultiplier, (), (multiplier))

/// Keeps the player's money; the game specialises it.
class PlayerMoneyController : public Controller {
 public:
  /// The soft-money amount; 0 while the player has no money record.
  [[nodiscard]] double amount() const;
};

}  // namespace CorvaneTools::ECSGame::Player::Money
