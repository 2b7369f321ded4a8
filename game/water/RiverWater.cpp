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

float RiverWater::GetWaterHeight(const glm::vec3& pos) const { return GetWaterHeight(pos, GetSplineInfo(pos)); }

float RiverWater::GetWaterHeight(const glm::vec3& pos, const SplinePointInfo& info) const {
  const glm::vec3 d = glm::vec3(pos.x, 0, pos.z) - glm::vec3(info.position.x, 0, info.position.z);
  const glm::vec3 side = Cross(info.up, info.tangent);
  // A query exactly on the spline counts as the negative side.
  const float s = glm::dot(side, d) > 0 ? 1.0f : -1.0f;
  const float u = (s * glm::length(d) + Width * 0.5f) / Width;
  const float v = info.totalDistance / Height;
  const float base = info.position.y + side.y * u;
  return base + Waves(u, v);
}

glm::vec3 RiverWater::GetWaterNormal(const glm::vec3& pos) const {
  const glm::vec3 a = glm::normalize(glm::vec3(
      0, GetWaterHeight(pos + glm::vec3(0, 0, 0.2f)) - GetWaterHeight(pos + glm::vec3(0, 0, -0.2f)), 0.4f));
  const glm::vec3 b = glm::normalize(glm::vec3(
      0.4f, GetWaterHeight(pos + glm::vec3(0.2f, 0, 0)) - GetWaterHeight(pos + glm::vec3(-0.2f, 0, 0)), 0));
  return Cross(a, b);
}

void RiverWater::Awake() {
  meshRenderer = GetComponent<platform::MeshRenderer>();
  // The mesh carries the river coordinates for the shader in the units used here.
  for (auto* tiling : sceneObject().GetComponentsInChildren<platform::SplineMeshTiling>(true)) {
    tiling->uvWidth = Width;
    tiling->uvLength = Height;
  }
}

void RiverWater::Update() {
  waterTime = static_cast<float>(sceneObject().engine().time()) * wavesSpeed;
  for (const auto& [name, value] : RiverProperties()) propertyBlock.SetFloat(name, value);
  platform::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer) return;
  renderer->SetPropertyBlock(propertyBlock);
  // The tiling makes plain mesh data; the river's renderer draws the latest of it.
  if (auto* tiling = GetComponent<platform::SplineMeshTiling>(); tiling && tiling->meshVersion() != uploadedMesh_) {
    uploadedMesh_ = tiling->meshVersion();
    renderer->mesh = platform::Mesh::Make(tiling->mesh(), tiling->sourceName());
  }
}

}  // namespace Keelhart
