/*
 * Turns physics callbacks into hit-point loss, death and finish events, and drives the ship
 * forward while it lives. Awake ties the sibling components together: death goes on to the view,
 * the finish goes to the parking handler, and that handler's own end comes back out as Parked.
 * ApplyDamage and collisions both end in SetHP, which is the way to Die.
 */
#include "game/boats/Ship.h"

#include "game/boats/EffectsManager.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/ShipMover.h"
#include "game/boats/ShipView.h"
#include "game/boats/Obstacle.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/ParkingHandler.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

// Without a config instance, a default-constructed ShipConfig supplies the value, 5.
int32_t Ship::MaxHP() const { return ShipConfig::instance ? ShipConfig::instance->HP : ShipConfig{}.HP; }

void Ship::Awake() {
  mover = GetComponent<ShipMover>();
  flRBody = GetComponent<FloatingRigidbody>();
  view = GetComponent<ShipView>();
  parkingHandler = GetComponent<ParkingHandler>();
  if (view) Dead.Subscribe([v = view] { if (ShipView* sv = v.get()) sv->OnDead(); });
  if (ParkingHandler* p = parkingHandler.get()) {
    FinishReached.Subscribe([h = parkingHandler](FinishArea* f) { if (ParkingHandler* ph = h.get()) ph->OnFinishReached(f); });
    // This handler captures a bare `this`, so OnDestroy has to take it off again with the token.
    parkedToken_ = p->Parked.Subscribe([this] { Parked.Invoke(); });
    p->SetEnabled(false);
  }
}

void Ship::OnDestroy() {
  if (ParkingHandler* p = parkingHandler.get()) p->Parked.Unsubscribe(parkedToken_);
}

void Ship::Start() { SetHP(MaxHP()); }

void Ship::Update() {
  if (!Alive) return;
  if (ShipMover* m = mover.get(); m && m->enabled()) m->MoveForward();
}

void Ship::Pause() {
  if (FloatingRigidbody* f = flRBody.get()) f->SetPhysics(false);
}

void Ship::UnPause() {
  if (FloatingRigidbody* f = flRBody.get()) f->SetPhysics(true);
}

void Ship::ApplyDamage(int32_t damage) { SetHP(_hp - damage); }

// The value is not clamped: a hit of 3 at 2 hit points stores -1 and raises (-1, 3). Start's fill
// from 0 to 5 raises (5, -5).
void Ship::SetHP(int32_t value) {
  if (!Damagable || !Alive) return;
  const int32_t old = _hp;
  _hp = value;
  hpChanged.Invoke(value, old - value);
  if (_hp <= 0 && Alive) Die();
}

void Ship::Die() {
  if (!Alive) return;
  // Cleared before Dead is raised, so a handler that deals more damage cannot start a second
  // death.
  Alive = false;
  if (FloatingRigidbody* f = flRBody.get()) f->Sink();
  if (ShipMover* m = mover.get()) m->SetEnabled(false);
  Dead.Invoke();
}

void Ship::OnCollisionEnter(const platform::Collision& collision) {
  if (!collision.collider) return;
  // An obstacle built of several colliders (a floating log with its parts) carries the Obstacle on its body.
  const Obstacle* obstacle = collision.collider->GetComponent<Obstacle>();
  if (!obstacle && collision.rigidbody) obstacle = collision.rigidbody->GetComponent<Obstacle>();
  if (!obstacle) return;
  const glm::vec3 v = collision.relativeVelocity;
  // Both sides are squared, so 0.5 means a speed of about 0.71: at 0.7 the square is 0.49 and the
  // hit costs nothing.
  if (glm::dot(v, v) < minCollisionVelocity) return;
  SetHP(_hp - obstacle->GetDamage());
  if (EffectsManager* fx = EffectsManager::instance; fx && !collision.contacts.empty())
    fx->PlayContactParticles(collision.contacts.front().point);
}

void Ship::OnTriggerEnter(platform::Collider& other) {
  FinishArea* finish = other.GetComponent<FinishArea>();
  if (!finish || finishReached) return;
  finishReached = true;
  FinishReached.Invoke(finish);
}

}  // namespace Keelhart
