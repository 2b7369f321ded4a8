#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <set>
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

/// What a ray query hit.
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the collider's body, or null for a static collider
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  ///< unit surface normal at the point, facing the ray's origin
  float distance = 0;      ///< from the ray's origin to the point
};

/// The rigid-body world of one engine, over Bullet. Constructing it registers it as the engine's
/// physics backend and takes in the bodies and colliders that already exist; destroying it takes
/// them out again, so it must go before its engine does (PhysicsWorldHost sees to that). Bodies
/// and colliders find the world of their engine when they are enabled.
///
/// Contacts are reported after each step: OnCollisionEnter for a new contact between solid
/// colliders, OnTriggerEnter/Stay/Exit for overlaps with a trigger, to the components of both
/// colliders' objects and of their bodies' objects. A pair counts as separated once it has been
/// apart for `kSeparationSteps` steps, because resting and pushing contacts flicker; a solid pair
/// that touches again sooner enters again only when it was apart for at least one step and comes
/// back at `reentrySpeed()` or faster along the contact normal (a real bounce-back, not flicker).
///
/// Queries (Raycast, OverlapSphere, OverlapBox) see the colliders where the last step left them
/// and bodies at their physics state; they select colliders by layer mask, not by the layer matrix.
class PhysicsWorld : public IPhysicsBackend {
 public:
  static constexpr int kSeparationSteps = 3;
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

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
  void BeginFixedSteps() override;
  void EndFixedSteps(float fraction) override;
  /// What one step handed Bullet: every body's pose, velocities and accumulated force and torque,
  /// in body order. Benchmarks record a played run and replay it on Bullet alone.
  struct StepInput {
    struct Body {
      glm::vec3 position{0.0f}, interpolationPosition{0.0f};
      glm::quat rotation{1, 0, 0, 0}, interpolationRotation{1, 0, 0, 0};
      glm::vec3 velocity{0.0f}, angularVelocity{0.0f}, force{0.0f}, torque{0.0f};
    };
    std::vector<Body> bodies;
  };
  /// Appends the input of every following step to `out`; null stops recording.
  void RecordSteps(std::vector<StepInput>* out) { recording_ = out; }
  /// Steps Bullet alone (no transform sync, no contact reports): what the bare engine costs, for
  /// benchmarks that compare a whole frame against it.
  void StepBare(float fixedDeltaTime);
  /// Puts the bodies in the state and under the forces of a recorded step, then steps Bullet alone;
  /// an input with another number of bodies only steps.
  void StepBare(float fixedDeltaTime, const StepInput& input);

  /// Whether colliders on layers `a` and `b` collide (all pairs do at first); layers are 0..31.
  void SetLayerCollision(int a, int b, bool collide);
  [[nodiscard]] bool GetLayerCollision(int a, int b) const;
  /// Makes two colliders pass through each other (or meet again). Both must be in the simulation;
  /// the setting is forgotten when either leaves it (disabled, destroyed).
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  [[nodiscard]] bool IsCollisionIgnored(const Collider& a, const Collider& b) const;

  /// Approach speed (m/s along the normal) at which a pair that parted for less than
  /// kSeparationSteps steps counts as a new collision.
  [[nodiscard]] float reentrySpeed() const { return reentrySpeed_; }
  void SetReentrySpeed(float speed) { reentrySpeed_ = std::max(speed, 0.0f); }

  /// The nearest collider on a layer of `layerMask` that the ray from `origin` along `direction`
  /// meets within `maxDistance`; false (and `hit` untouched) when none or the direction is zero.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
               RaycastHit& hit, bool includeTriggers = false) const;
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit) const {
    return Raycast(origin, direction, maxDistance, kAllLayers, hit);
  }
  /// The colliders on a layer of `layerMask` that overlap the sphere, each once, in the order they joined the world.
  [[nodiscard]] std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                                     bool includeTriggers = false) const;
  /// The colliders on a layer of `layerMask` that overlap the box, each once, in the order they joined the world.
  [[nodiscard]] std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                                  const glm::quat& rotation, uint32_t layerMask = kAllLayers,
                                                  bool includeTriggers = false) const;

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
  struct Filters;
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
  void InstallFilters();
  void SyncBeforeStep(float dt);
  void TakeTransformEdits(detail::BodyRecord& body);
  /// Puts an interpolated body's transform at its physics state.
  void ShowPhysicsState(detail::BodyRecord& body);
  /// Drops Bullet's cached contacts of the objects (all when null) so that changed filters apply.
  void RefilterPairs(const detail::ColliderRecord* rec);
  [[nodiscard]] bool LayersMeet(uint32_t layersA, uint32_t layersB) const;
  [[nodiscard]] bool PairAllowed(const detail::ColliderRecord& a, const detail::ColliderRecord& b) const;
  std::vector<Collider*> Overlap(btCollisionObject& probe, uint32_t layerMask, bool includeTriggers) const;
  void SyncAfterStep();
  void CollectContacts();
  /// Forgets the pairs of `c` (only the one with collider id `onlyWith` when not 0).
  void DropPairsOf(const Collider& c, bool notify, uint64_t onlyWith = 0);
  static Collider* Resolve(const btCollisionObject* object, int childIndex);
  static bool Selected(const Collider* c, uint32_t layerMask, bool includeTriggers);
  static void PreTick(btDynamicsWorld* world, float timeStep);

  Engine* engine_;
  std::unique_ptr<detail::BulletContext> bullet_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<std::unique_ptr<detail::BodyRecord>> bodies_;
  std::vector<std::unique_ptr<detail::ColliderRecord>> colliders_;
  std::map<PairKey, PairState> pairs_;
  std::set<PairKey> ignored_;
  std::array<uint32_t, 32> layerMatrix_;  // bit b of row a: layers a and b collide
  float reentrySpeed_ = 0.5f;
  std::vector<PendingEvent> pending_;
  long long stepCount_ = 0;
  uint64_t nextColliderId_ = 1;
  float lastDt_ = 0;
  std::vector<StepInput>* recording_ = nullptr;
};

/// Reaches the physics world of the current engine.
struct Physics {
  static PhysicsWorld* world();
  /// World gravity; (0, -9.81, 0) when no world exists.
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
  /// The current world's queries; no world: no hit, no colliders.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers = false);
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                              uint32_t layerMask = PhysicsWorld::kAllLayers, bool includeTriggers = false);
  static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                           uint32_t layerMask = PhysicsWorld::kAllLayers, bool includeTriggers = false);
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
