#pragma once
// Bullet-side records of the physics world, shared by its implementation files only.
#include <btBulletDynamicsCommon.h>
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

struct BulletContext {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

enum class Place { Out, Static, BodyChild, MovingTrigger };

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  uint64_t id = 0;
  Place place = Place::Out;
  BodyRecord* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // standalone places only
  Collider::ShapeKey key;
  glm::vec3 scale{1.0f};
  bool trigger = false;
  // World pose for standalone objects, pose relative to the body for body children.
  glm::vec3 pos{0.0f};
  glm::quat rot{1, 0, 0, 0};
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
  glm::vec3 preVelocity{0.0f};
  float dampedDt = -1;
};

}  // namespace detail

}  // namespace platform
