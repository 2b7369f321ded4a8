/*
 * Turns collider settings into Bullet shapes and enters colliders into the engine's physics world
 * or takes them out. Key sums up the unscaled parameters of a shape, and CreateShape builds a
 * shape from them at a given scale, so a change of scale alone does not show in the key. The first
 * number of a key differs per class, which keeps a box and a sphere with equal values from
 * comparing equal.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <btBulletCollisionCommon.h>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace {

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Abs(const glm::vec3& v) { return glm::abs(v); }
float MaxOf(const glm::vec3& v) { return std::max({v.x, v.y, v.z}); }

// Bullet keeps a collision margin inside box-like shapes; on tiny shapes it must shrink with them.
void FitMargin(btCollisionShape& shape, float smallestHalfExtent) {
  // The margin is a fifth of the half extent within limits: 0.5 gives 0.1, cut to 0.04; 0.05 gives
  // 0.01; 0.001 gives 0.0002, raised to 0.0005.
  shape.setMargin(std::clamp(smallestHalfExtent * 0.2f, 0.0005f, 0.04f));
}

// Keeps the triangle data alive as long as the shape that reads it.
struct MeshHolder {
  std::unique_ptr<btTriangleMesh> triangles;
};
// The holder must stay the first base: it is built before the Bullet shape, which keeps a raw
// pointer to the triangles, and destroyed after it.
struct OwnedTriangleMeshShape : MeshHolder, btBvhTriangleMeshShape {
  explicit OwnedTriangleMeshShape(std::unique_ptr<btTriangleMesh> t)
      : MeshHolder{std::move(t)}, btBvhTriangleMeshShape(MeshHolder::triangles.get(), true) {}
};

}  // namespace

Collider::~Collider() = default;


void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(sceneObject().engine())) w->AddCollider(*this);
}

// A collider enabled while the engine had no physics world has no record, and there is nothing to
// remove.
void Collider::OnDisable() {
  if (record_)
    if (PhysicsWorld* w = PhysicsWorld::For(sceneObject().engine())) w->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (record_)
    if (PhysicsWorld* w = PhysicsWorld::For(sceneObject().engine())) w->RemoveCollider(*this);
}

Collider::ShapeKey BoxCollider::Key() const { return {1, {size.x, size.y, size.z, 0, 0}, 0}; }

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale, bool) const {
  // Absolute values keep a mirrored scale from giving negative extents, and the floor gives a flat
  // box some thickness: size (2, 0, 1) at scale 1 becomes half extents (1, 0.0001, 0.5).
  glm::vec3 half = glm::max(Abs(size * scale) * 0.5f, glm::vec3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(Bt(half));
  FitMargin(*shape, std::min({half.x, half.y, half.z}));
  return shape;
}

Collider::ShapeKey SphereCollider::Key() const { return {2, {radius, 0, 0, 0, 0}, 0}; }

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale, bool) const {
  // A sphere cannot stretch, so the largest axis scale counts: radius 0.5 at scale (1, 3, 2) gives
  // 1.5.
  return std::make_unique<btSphereShape>(std::max(std::abs(radius) * MaxOf(Abs(scale)), 1e-4f));
}

Collider::ShapeKey CapsuleCollider::Key() const {
  return {3, {radius, height, static_cast<float>(direction), 0, 0}, 0};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale, bool) const {
  const int axis = std::clamp(direction, 0, 2);
  const glm::vec3 s = Abs(scale);
  // The radius follows the larger scale of the two axes across the capsule, the height follows the
  // scale along it.
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, s[i]);
  const float r = std::max(std::abs(radius) * across, 1e-4f);
  // The caps are part of the height; a height below the diameter is a sphere.
  const float cylinder = std::max(std::abs(height) * s[axis] - 2 * r, 0.0f);
  // Bullet takes the length between the cap centres, not the full height: radius 0.5 and height 2
  // at scale 1 pass 0.5 and 1.
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default: return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

void MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
  mesh_ = std::move(mesh);
  // The key carries this counter instead of the mesh, so setting the same mesh again also changes
  // the key.
  ++version_;
}

Collider::ShapeKey MeshCollider::Key() const { return {4, {}, version_}; }

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale, bool convexOnly) const {
  if (!mesh_ || mesh_->positions.empty()) return nullptr;
  const auto& pos = mesh_->positions;
  if (convexOnly) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update for each point, which makes the single
    // recalcLocalAabb after the loop necessary.
    for (const auto& p : pos) hull->addPoint(Bt(p * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  auto triangles = std::make_unique<btTriangleMesh>();
  const auto& idx = mesh_->indices;
  // An incomplete last triple is left out: 8 indices give 2 triangles.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
    triangles->addTriangle(Bt(pos[idx[i]] * scale), Bt(pos[idx[i + 1]] * scale), Bt(pos[idx[i + 2]] * scale));
  }
  // When no index triple was usable the result is null, as for an empty mesh, so callers must
  // expect a null shape.
  if (triangles->getNumTriangles() == 0) return nullptr;
  return std::make_unique<OwnedTriangleMeshShape>(std::move(triangles));
}

}  // namespace platform
