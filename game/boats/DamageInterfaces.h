#pragma once
#include <cstdint>

#include "platform/core/Event.h"

namespace Keelhart {

class IDamagable {
 public:
  virtual ~IDamagable() = default;
  virtual void ApplyDamage(int32_t damage) = 0;
};

/// Something with hit points a health bar can show.
class IHpCarrier {
 public:
  virtual ~IHpCarrier() = default;
  /// Raised with (new hit points, hit points lost).
  [[nodiscard]] virtual platform::Event<int32_t, int32_t>& HPChanged() = 0;
  [[nodiscard]] virtual int32_t GetHP() const = 0;
  [[nodiscard]] virtual int32_t GetMaxHP() const = 0;
};

class IDamageDealer {
 public:
  virtual ~IDamageDealer() = default;
  [[nodiscard]] virtual int32_t GetDamage() const = 0;
};

}  // namespace Keelhart
