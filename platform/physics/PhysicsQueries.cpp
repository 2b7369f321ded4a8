// Ray and overlap queries of the physics world.
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldDetail.h"

namespace platform {

using namespace detail::convert;
using detail::ColliderRecord;
using detail::kContactSlop;

namespace {

// Rays longer than this are cut: Bullet's ray test works on the segment's end point.
constexpr float kLongestRay = 1e6f;

}  // namespace

// A null collider, or one without a record, never matches. Otherwise its layer bit must be in the
// mask, and a trigger passes only if triggers are asked for.
bool PhysicsWorld::Selected(const Collider* c, uint32_t layerMask, bool includeTriggers) {
  return c && c->record_ && (layerMask & detail::LayerBit(c->record_->layer)) && (includeTriggers || !c->record_->trigger);
}

// Reports the nearest selected collider along the ray. When this returns false, hit is left as it
// was, so callers may read it only after true.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, bool includeTriggers) const {
  const float length = glm::length(direction);
  // The comparisons are negated so that NaN fails them as well. An infinite maxDistance passes and
  // is cut to kLongestRay below.
  if (!(length > 0) || !std::isfinite(length) || !(maxDistance > 0)) return false;
  const float reach = std::min(maxDistance, kLongestRay);
  // Only the heading of direction counts: with (0, 0, 2) and maxDistance 10 the ray ends 10 units
  // away, not 20.
  const glm::vec3 dir = direction / length;
  const btVector3 from = Bt(origin), to = Bt(origin + dir * reach);

  struct Nearest : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    // Takes the place of Bullet's own group and mask test; the choice by layer and trigger is made
    // in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      // Bodies without colliders have no group and nothing to hit.
      return proxy->m_collisionFilterGroup != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // A compound's child index comes as the triangle index of the shape info.
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = Resolve(r.m_collisionObject, child);
      // A rejected hit returns the closest fraction unchanged. It therefore does not shorten the
      // ray, and a selected collider behind a skipped one is still found.
      if (!Selected(c, mask, triggers) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      collider = c;
      // A normal given in the object's local space has to be turned by the object's rotation
      // first.
      normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } nearest;
  nearest.mask = layerMask;
  nearest.triggers = includeTriggers;
  bullet_->world.rayTest(from, to, nearest);
  if (!nearest.collider) return false;
  hit.collider = nearest.collider;
  hit.rigidbody = nearest.collider->attachedRigidbody();
  // The fraction runs along the cut segment, not along maxDistance: with reach 50 and fraction
  // 0.25 the distance is 12.5.
  hit.distance = reach * nearest.m_closestHitFraction;
  hit.point = origin + dir * hit.distance;
  const glm::vec3 n = Glm(nearest.normal);
  // Normalizing a zero vector would give NaN, so a missing normal is replaced by one that points
  // back along the ray.
  hit.normal = glm::length(n) > 0 ? glm::normalize(n) : -dir;
  return true;
}

// The probe is not added to the world; Bullet tests it once against the objects there and hands
// contact points to the callback. The result names each collider once, ordered by id.
std::vector<Collider*> PhysicsWorld::Overlap(btCollisionObject& probe, uint32_t layerMask, bool includeTriggers) const {
  struct Gather : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    bool triggers;
    std::vector<ColliderRecord*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_collisionFilterGroup != 0; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      // The distance is negative where shapes penetrate. Bullet can also report points that are
      // still apart, and those at or beyond the slop do not count as an overlap.
      if (cp.getDistance() >= kContactSlop) return 0;
      // The probe is one side; it resolves to no collider.
      for (auto [w, index] : {std::pair{w0, index0}, std::pair{w1, index1}}) {
        Collider* c = Resolve(w->getCollisionObject(), index);
        if (Selected(c, mask, triggers)) found.push_back(c->record_);
      }
      return 0;
    }
  } gather;
  gather.mask = layerMask;
  gather.triggers = includeTriggers;
  bullet_->world.contactTest(&probe, gather);
  // One collider can report several contact points. Sorting by id puts its entries side by side,
  // as std::unique needs, and keeps the order independent of memory addresses.
  std::sort(gather.found.begin(), gather.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
  gather.found.erase(std::unique(gather.found.begin(), gather.found.end()), gather.found.end());
  std::vector<Collider*> out;
  out.reserve(gather.found.size());
  for (ColliderRecord* rec : gather.found) out.push_back(rec->collider);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) const {
  // A negative, NaN or infinite radius finds nothing. Zero is valid and is raised to 1e-4, which
  // nearly makes it a point test.
  if (!(radius >= 0) || !std::isfinite(radius)) return {};
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  return Overlap(probe, layerMask, includeTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                                uint32_t layerMask, bool includeTriggers) const {
  // Negative extents describe the same box as positive ones, and a flat side is thickened to 1e-4.
  const glm::vec3 half = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
  // After abs no two infinities can cancel each other, so one sum checks all three sides.
  if (!std::isfinite(half.x + half.y + half.z)) return {};
  // For a thinnest half extent of 0.1 the margin set below is 0.02; from 0.2 upwards it stays at
  // 0.04.
  btBoxShape shape(Bt(half));
  // The margin lies inside a box's extents; it must not exceed the thinnest side.
  shape.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  // A zero quaternion is no rotation at all, so identity stands in for it.
  probe.setWorldTransform(BtPose(center, glm::length(rotation) > 0 ? rotation : glm::quat(1, 0, 0, 0)));
  return Overlap(probe, layerMask, includeTriggers);
}

// Without a current engine, or without a world for it, this reports no hit and leaves hit
// untouched.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers) {
  PhysicsWorld* w = world();
  return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, includeTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = world();
  return w ? w->OverlapSphere(center, radius, layerMask, includeTriggers) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                           uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = world();
  return w ? w->OverlapBox(center, halfExtents, rotation, layerMask, includeTriggers) : std::vector<Collider*>{};
}

}  // namespace platform
