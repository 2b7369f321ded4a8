#pragma once
#include <boost/describe.hpp>

#include "CorvaneTools/ECSGame/Controller.h"
#include "platform/ecs/Entity.h"

namespace CorvaneTools::ECSGame::Player {

/// Tag of the single player entity.
struct IsPlayer {
  bool ignored = false;
};
BOOST_DESCRIBE_STRUCT(IsPlayer, (), (ignored))

/// Makes the player entity, on which the money controller keeps its components.
class PlayerController : public Controller {
 public:
  /// The single entity with IsPlayer.
  static platform::ecs::Entity entity();
  void InitDefault() override;
};

}  // namespace CorvaneTools::ECSGame::Player
