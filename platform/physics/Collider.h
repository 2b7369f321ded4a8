#pragma once
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/MeshData.h"

class btCollisionShape;

namespace platform {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderRecord;
}

/// How the values of two touching colliders combine. When their modes differ, the later one in this
/// list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicsCombine { Average, Minimum, Multiply, Maximum };

/// The surface of a collider: read whenever a contact point is made, so changes apply at once.
struct PhysicsMaterial {
  /// Coulomb friction coefficient (0: ice); negative values count as 0.
  float friction = 0.5f;
  /// Restitution: 0 stops dead, 1 bounces back at the impact speed; clamped to 0..1.
  float bounciness = 0.0f;
  PhysicsCombine frictionCombine = PhysicsCombine::Average;
  PhysicsCombine bounceCombine = PhysicsCombine::Average;
};

/// Base of the collision shapes. A collider joins the nearest Rigidbody on its object or above it
/// (so colliders on child objects move with the body); without one it is static. Shape fields may be
/// changed at any time: the world picks the change up before its next step.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Reports overlaps through OnTriggerEnter/Stay/Exit instead of colliding.
  bool isTrigger = false;
  /// Offset of the shape in the object's local space.
  glm::vec3 center{0.0f};
  PhysicsMaterial material;
  /// Collision layer 0..31 (values outside are clamped); which layers meet is the world's
  /// layer matrix (PhysicsWorld::SetLayerCollision), and queries select by layer mask.
  int layer = 0;

  /// The body this collider moves with, or null while static or out of the simulation.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;

  /// The parameters that define the shape; a change rebuilds it.
  struct ShapeKey {
    int kind = 0;
    std::array<float, 5> values{};
    uint64_t version = 0;
    bool operator==(const ShapeKey&) const = default;
  };
  [[nodiscard]] virtual ShapeKey Key() const = 0;
  /// A new Bullet shape at the given world scale; `convexOnly` when it joins a moving body.
  [[nodiscard]] virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool convexOnly) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  detail::ColliderRecord* record_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  [[nodiscard]] ShapeKey Key() const override;
  [[nodiscard]] std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool convexOnly) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  [[nodiscard]] ShapeKey Key() const override;
  [[nodiscard]] std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool convexOnly) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  /// Full height including both caps.
  float height = 2.0f;
  /// Axis of the capsule: 0 = x, 1 = y, 2 = z.
  int direction = 1;
  [[nodiscard]] ShapeKey Key() const override;
  [[nodiscard]] std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool convexOnly) const override;
};

/// A triangle mesh. Static, it collides with its exact triangles; on a rigid body it collides as
/// the convex hull of its vertices (moving concave meshes are not supported by the solver).
class MeshCollider : public Collider {
 public:
  void SetMesh(std::shared_ptr<const MeshData> mesh);
  [[nodiscard]] const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
  [[nodiscard]] ShapeKey Key() const override;
  [[nodiscard]] std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool convexOnly) const override;

 private:
  std::shared_ptr<const MeshData> mesh_;
  uint64_t version_ = 0;
};

}  // namespace platform
