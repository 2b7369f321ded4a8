#pragma once
#include <cstdint>

#include "game/boats/DamageInterfaces.h"
#include "platform/core/Component.h"

namespace Keelhart {

/// Anything the ship loses hit points on when it strikes it hard enough.
class Obstacle : public platform::Component, public IDamageDealer {
 public:
  int32_t damage = 1;
  [[nodiscard]] int32_t GetDamage() const override { return damage; }
};

}  // namespace Keelhart
