#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"

namespace CorvaneTools::ECSGame::Player::Money {

/// A payout being added to the player's money in chunks, with its coin effect.
struct MoneySoaking {
  enum class State : int32_t { Explosion = 0, FirstAddingDelay = 1, AddingMoney = 2 };
  BOOST_DESCRIBE_NESTED_ENUM(State, Explosion, FirstAddingDelay, AddingMoney)

  State state = State::Explosion;
  CurrencyType currency = CurrencyType::Soft;
  double totalIncome = 0;
  int32_t moneyChunksCompleted = 0;
  bool bonus = false;
};
BOOST_DESCRIBE_STRUCT(MoneySoaking, (), (state, currency, totalIncome, moneyChunksCompleted, bonus))

}  // namespace CorvaneTools::ECSGame::Player::Money
