#include "game/water/RiverWater.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart {

namespace {

glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

bool RiverWater::CanQuery() { return SplinePositioner::instance && SplinePositioner::instance->HasSpline(); }

SplinePointInfo RiverWater::GetSplineInfo(const glm::vec3& pos) const {
  return SplinePositioner::instance ? SplinePositioner::instance->GetClosestPoint(pos) : SplinePointInfo{};
}

glm::vec3 RiverWater::GetPointOnSpline(const glm::vec3& pos) const { return GetSplineInfo(pos).position; }

float RiverWater::GetWaterHeight(const glm::vec3& pos) const {
  // The surface needs no rotation: leaving it out spares a quaternion per query.
  const SplinePointInfo info =
      SplinePositioner::instance ? SplinePositioner::instance->GetClosestPointUnrotated(pos) : SplinePointInfo{};
  return GetWaterHeight(pos, info);
}

RiverWater::SurfacePoint RiverWater::SurfaceAt(const glm::vec3& pos, const SplinePointInfo& info) const {
  const glm::vec3 d = glm::vec3(pos.x, 0, pos.z) - glm::vec3(info.position.x, 0, info.position.z);
  const glm::vec3 side = Cross(info.up, info.tangent);
  // A query exactly on the spline counts as the negative side.
  const float s = glm::dot(side, d) > 0 ? 1.0f : -1.0f;
  const float u = (s * glm::length(d) + Width * 0.5f) / Width;
  const float v = info.totalDistance / Height;
  return {u, v, info.position.y + side.y * u};
}

float RiverWater::GetWaterHeight(const glm::vec3& pos, const SplinePointInfo& info) const {
  const SurfacePoint p = SurfaceAt(pos, info);
  return p.base + Waves(p.u, p.v);
}

glm::vec3 RiverWater::GetWaterNormal(const glm::vec3& pos) const {
  const glm::vec3 a = glm::normalize(glm::vec3(
      0, GetWaterHeight(pos + glm::vec3(0, 0, 0.2f)) - GetWaterHeight(pos + glm::vec3(0, 0, -0.2f)), 0.4f));
  const glm::vec3 b = glm::normalize(glm::vec3(
      0.4f, GetWaterHeight(pos + glm::vec3(0.2f, 0, 0)) - GetWaterHeight(pos + glm::vec3(-0.2f, 0, 0)), 0));
  return Cross(a, b);
}

platform::MeshData RiverWater::SurfaceMesh(platform::MeshData laid) const {
  // Each vertex gets what a height query at its place computes, whatever the banking, slope or
  // bends, so the drawn surface and the boats' water differ only between vertices.
  const glm::mat4 toWorld = transform().localToWorldMatrix();
  const glm::mat4 toLocal = glm::inverse(toWorld);
  laid.uvs.resize(laid.positions.size());
  for (size_t i = 0; i < laid.positions.size(); ++i) {
    glm::vec3 world(toWorld * glm::vec4(laid.positions[i], 1.0f));
    const SurfacePoint p = SurfaceAt(world, GetSplineInfo(world));
    world.y = p.base;
    laid.positions[i] = glm::vec3(toLocal * glm::vec4(world, 1.0f));
    laid.uvs[i] = {p.u, p.v};
  }
  laid.RecalculateNormals();
  return laid;
}

void RiverWater::SyncTilings() {
  for (auto* tiling : sceneObject().GetComponentsInChildren<platform::SplineMeshTiling>(true)) {
    if (tiling->uvWidth == Width && tiling->uvLength == Height) continue;
    tiling->uvWidth = Width;
    tiling->uvLength = Height;
    if (!tiling->sourceMesh().positions.empty()) tiling->Build();
  }
}

void RiverWater::Awake() {
  meshRenderer = GetComponent<platform::MeshRenderer>();
  // The tilings carry the river coordinates in the units used here; the river's own mesh is
  // laid out again from the height formula when it is drawn.
  for (auto* tiling : sceneObject().GetComponentsInChildren<platform::SplineMeshTiling>(true)) {
    tiling->uvWidth = Width;
    tiling->uvLength = Height;
  }
}

void RiverWater::Update() {
  waterTime = static_cast<float>(sceneObject().engine().time()) * wavesSpeed;
  for (const auto& [name, value] : ShaderProperties()) propertyBlock.SetFloat(name, value);
  if (Width != uploadedWidth_ || Height != uploadedHeight_) SyncTilings();
  platform::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer) return;
  renderer->SetPropertyBlock(propertyBlock);
  // The tiling makes plain mesh data; the river's renderer draws the latest of it on the surface
  // of the current size and place.
  auto* tiling = GetComponent<platform::SplineMeshTiling>();
  if (!tiling) return;
  const glm::mat4 toWorld = transform().localToWorldMatrix();
  if (tiling->meshVersion() == uploadedMesh_ && Width == uploadedWidth_ && Height == uploadedHeight_ &&
      toWorld == uploadedMatrix_)
    return;
  uploadedMesh_ = tiling->meshVersion();
  uploadedWidth_ = Width;
  uploadedHeight_ = Height;
  uploadedMatrix_ = toWorld;
  // Only drawing reads the surface: its CPU copy and the tiling's go once it is on the GPU, and both
  // are laid out again from the spline should a new GL context or a reader need them.
  auto surface = [river = platform::Ref<RiverWater>(this), laid = platform::Ref<platform::SplineMeshTiling>(tiling)] {
    if (!river || !laid) return platform::MeshData{};
    return CanQuery() ? river->SurfaceMesh(laid->TakeMesh()) : laid->TakeMesh();
  };
  renderer->mesh = platform::Mesh::Generated(std::move(surface), tiling->sourceName());
}

}  // namespace Keelhart
