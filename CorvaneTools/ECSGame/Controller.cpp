/*
 * Gives controllers their clock and their access to the running root, the entity store and the
 * player's money.
 */
#include "CorvaneTools/ECSGame/Controller.h"

#include <algorithm>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"

namespace CorvaneTools::ECSGame {

void Controller::Update() {
  GameRoot* r = root();
  const float now = r ? r->time() : 0.0f;
  // A negative time_ marks a controller that was never updated. The clamp covers a world reset,
  // which sets the root's clock back to 0: time_ 50 and now 0 give 0, not -50.
  deltaTime_ = time_ < 0 ? 0.0f : std::max(0.0f, now - time_);
  time_ = now;
  OnUpdate();
}

GameRoot* Controller::root() { return GameRoot::instance; }
platform::ecs::EntityManager& Controller::manager() { return ECSUtils::manager(); }

double Controller::money() const {
  auto* m = Get<Player::Money::PlayerMoneyController>();
  return m ? m->amount() : 0.0;
}

GameRoot* ViewControllerBase::root() { return GameRoot::instance; }

}  // namespace CorvaneTools::ECSGame
