#pragma once
// Bullet-side records of the physics world, shared by its implementation files only.
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace detail {

namespace convert {
inline btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform BtPose(const glm::vec3& p, const glm::quat& q) { return btTransform(Bt(glm::normalize(q)), Bt(p)); }
}  // namespace convert

// Bullet's default pools (4096 manifolds and algorithms, ~4 MB) dwarf a level's few dozen pairs;
// past the pool Bullet allocates on the heap, so a smaller pool only saves memory.
inline btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

struct BulletContext {
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

enum class Place { Out, Static, BodyChild, MovingTrigger };

struct BodyRecord;

// User indices of Bullet objects: a body's record or a standalone collider's record.
constexpr int kUserBody = 1, kUserCollider = 2;
// Surfaces closer than this count as touching; Bullet keeps points up to its breaking threshold.
constexpr float kContactSlop = 1e-3f;

inline int ClampLayer(int layer) { return std::clamp(layer, 0, 31); }
inline uint32_t LayerBit(int layer) { return 1u << ClampLayer(layer); }

struct ColliderRecord {
  PhysicsWorld* world = nullptr;
  Collider* collider = nullptr;
  uint64_t id = 0;
  Place place = Place::Out;
  BodyRecord* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone places only
  Collider::ShapeKey key;
  glm::vec3 scale{1.0f};
  bool trigger = false;
  int layer = 0;  // as applied to Bullet's cached pairs
  // World pose for standalone objects, pose relative to the body for body children.
  glm::vec3 pos{0.0f};
  glm::quat rot{1, 0, 0, 0};
  // The collider's transform stamp and center that `pos` and `rot` were taken at (standalone).
  uint64_t poseStamp = 0;
  glm::vec3 poseCenter{0.0f};
};

struct BodyRecord {
  PhysicsWorld* world = nullptr;
  Rigidbody* rb = nullptr;
  std::unique_ptr<btSphereShape> placeholder;  // inertia of a body without colliders
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRecord*> solids;      // attached solid colliders, by id
  std::vector<ColliderRecord*> childOrder;  // the compound's children, index by index
  bool dirty = true;
  bool inWorld = false;
  bool hasShape = false;
  glm::vec3 writtenPos{0.0f};
  glm::quat writtenRot{1, 0, 0, 0};
  uint32_t layers = 0;  // union of the solid colliders' layer bits
  // The physics state before the latest step, drawn towards the current one by interpolation.
  glm::vec3 prevPos{0.0f};
  glm::quat prevRot{1, 0, 0, 0};
  glm::vec3 preVelocity{0.0f}, preAngular{0.0f};
  // A kinematic body moved by MovePosition/MoveRotation: its pose comes from physics like a
  // dynamic body's, until its transform is moved directly again.
  bool driven = false, hasTarget = false;
  glm::vec3 targetPos{0.0f};
  glm::quat targetRot{1, 0, 0, 0};
  [[nodiscard]] bool PhysicsOwned() const;
  float dampedDt = -1;
};

inline bool BodyRecord::PhysicsOwned() const { return !rb->isKinematic() || driven; }

}  // namespace detail

}  // namespace platform
