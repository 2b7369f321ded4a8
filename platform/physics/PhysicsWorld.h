#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineHooks.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btDynamicsWorld;

namespace platform {

class Engine;
namespace detail {
struct BulletContext;
}

/// The rigid-body world of one engine, over Bullet. Constructing it registers it as the engine's
/// physics backend and takes in the bodies and colliders that already exist; destroying it takes
/// them out again, so it must go before its engine does (PhysicsWorldHost sees to that). Bodies
/// and colliders find the world of their engine when they are enabled.
///
/// Contacts are reported after each step: OnCollisionEnter for a new contact between solid
/// colliders, OnTriggerEnter/Stay/Exit for overlaps with a trigger, to the components of both
/// colliders' objects and of their bodies' objects. A pair counts as separated only after it has
/// been apart for `kSeparationSteps` steps, because resting and pushing contacts flicker.
class PhysicsWorld : public IPhysicsBackend {
 public:
  static constexpr int kSeparationSteps = 3;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world registered for `engine`, or null.
  static PhysicsWorld* For(const Engine& engine);

  [[nodiscard]] glm::vec3 gravity() const { return gravity_; }
  void SetGravity(const glm::vec3& g);

  void Step(float fixedDeltaTime) override;
  void DispatchCallbacks() override;

  [[nodiscard]] Engine& engine() const { return *engine_; }
  [[nodiscard]] long long stepCount() const { return stepCount_; }
  [[nodiscard]] size_t bodyCount() const { return bodies_.size(); }
  /// Pairs currently in contact (solid or trigger), for tests and statistics.
  [[nodiscard]] size_t activePairCount() const { return pairs_.size(); }

 private:
  friend class Rigidbody;
  friend class Collider;

  struct PairKey {
    uint64_t a, b;  // collider ids, a < b
    auto operator<=>(const PairKey&) const = default;
  };
  struct PairState {
    Ref<Collider> a, b;
    long long lastSeen = 0;
    long long entered = 0;
    bool trigger = false;
  };
  enum class EventKind { CollisionEnter, TriggerEnter, TriggerStay, TriggerExit };
  struct PendingEvent {
    EventKind kind;
    Ref<Collider> receiver, other;
    Collision collision;  // filled for CollisionEnter
  };

  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void BodyDestroyed(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  /// Places the collider with its nearest body, as a static object, or out of the simulation.
  void Attach(detail::ColliderRecord& rec, const Rigidbody* excluded);
  void Detach(detail::ColliderRecord& rec);
  void RebuildBody(detail::BodyRecord& body);
  void ApplyBodyMode(detail::BodyRecord& body);
  void RebuildStandalone(detail::ColliderRecord& rec);
  void SyncBeforeStep(float dt);
  void SyncAfterStep();
  void CollectContacts();
  void DropPairsOf(const Collider& c, bool notify);
  Collider* Resolve(const btCollisionObject* object, int childIndex) const;
  static void PreTick(btDynamicsWorld* world, float timeStep);

  Engine* engine_;
  std::unique_ptr<detail::BulletContext> bullet_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<std::unique_ptr<detail::BodyRecord>> bodies_;
  std::vector<std::unique_ptr<detail::ColliderRecord>> colliders_;
  std::map<PairKey, PairState> pairs_;
  std::vector<PendingEvent> pending_;
  long long stepCount_ = 0;
  uint64_t nextColliderId_ = 1;
  float lastDt_ = 0;
};

/// Reaches the physics world of the current engine.
struct Physics {
  static PhysicsWorld* world();
  /// World gravity; (0, -9.81, 0) when no world exists.
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
};

/// Owns a PhysicsWorld for as long as its scene object lives, for scenes that build their own.
class PhysicsWorldHost : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  [[nodiscard]] PhysicsWorld* world() const { return world_.get(); }

 private:
  std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace platform
