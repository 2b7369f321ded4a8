#pragma once
#include <cstdint>

#include "game/boats/DamageInterfaces.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace Keelhart {

class FinishArea;
class FloatingRigidbody;
class ParkingHandler;
class ShipMover;
class ShipView;

/// The ship the player shoves down the river: drives itself forward, loses hit points on hard
/// obstacle hits, sinks when they run out, and reports the finish and the end of parking.
class Ship : public platform::Component, public IDamagable, public IHpCarrier {
 public:
  /// Squared relative speed from which an obstacle contact costs hit points.
  static constexpr float minCollisionVelocity = 0.5f;

  /// While false the hit points never change.
  bool Damagable = true;
  bool Alive = true;
  /// Raised with (new hit points, hit points lost) on every accepted change.
  platform::Event<int32_t, int32_t> hpChanged;
  platform::Event<> Dead;
  platform::Event<FinishArea*> FinishReached;
  platform::Event<> Parked;
  platform::Ref<ShipMover> mover;
  platform::Ref<FloatingRigidbody> flRBody;
  platform::Ref<ShipView> view;
  platform::Ref<ParkingHandler> parkingHandler;
  bool finishReached = false;

  [[nodiscard]] int32_t MaxHP() const;
  [[nodiscard]] int32_t HP() const { return _hp; }

  void Pause();
  void UnPause();
  void ApplyDamage(int32_t damage) override;
  [[nodiscard]] platform::Event<int32_t, int32_t>& HPChanged() override { return hpChanged; }
  [[nodiscard]] int32_t GetHP() const override { return _hp; }
  [[nodiscard]] int32_t GetMaxHP() const override { return MaxHP(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnTriggerEnter(platform::Collider& other) override;

 private:
  void SetHP(int32_t value);
  void Die();

  int32_t _hp = 0;
  platform::Event<>::Token parkedToken_ = 0;
};

}  // namespace Keelhart
