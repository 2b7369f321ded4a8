#include "game/water/WaterSegment.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void WaterSegment::Awake() {
  meshRenderer = GetComponent<platform::MeshRenderer>();
  width = meshRenderer ? meshRenderer->bounds().size().x : 0.0f;
  FollowMesh();
}

void WaterSegment::Update() {
  waterTime = static_cast<float>(sceneObject().engine().time()) * wavesSpeed;
  for (const auto& [name, value] : ShaderProperties()) propertyBlock.SetFloat(name, value);
  if (platform::MeshRenderer* r = meshRenderer.get()) r->SetPropertyBlock(propertyBlock);
  FollowMesh();
}

void WaterSegment::FollowMesh() {
  platform::MeshRenderer* r = meshRenderer.get();
  if (!r || !r->mesh || width <= 0) return;
  const glm::mat4 toWorld = transform().localToWorldMatrix();
  if (r->mesh == drawn_ && toWorld == drawnMatrix_) return;
  if (r->mesh != drawn_) source_ = r->mesh;
  // The height has no base and its coordinates run along world x and z from the piece's
  // position, so the drawn copy is flattened onto y = 0 in the world.
  platform::MeshData m = source_->data();
  const glm::mat4 toLocal = glm::inverse(toWorld);
  m.uvs.resize(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::vec3 world(toWorld * glm::vec4(m.positions[i], 1.0f));
    world.y = 0;
    m.positions[i] = glm::vec3(toLocal * glm::vec4(world, 1.0f));
    m.uvs[i] = Coordinates(world);
  }
  m.RecalculateNormals();
  drawn_ = platform::Mesh::Make(std::move(m), source_->name);
  drawnMatrix_ = toWorld;
  r->mesh = drawn_;
}

float WaterSegment::GetWaterHeight(const glm::vec3& pos) const {
  // Dividing by a zero width would give NaNs to every floating body above the piece.
  if (width <= 0) return 0;
  const glm::vec2 uw = Coordinates(pos);
  return Waves(uw.x, uw.y);
}

glm::vec2 WaterSegment::Coordinates(const glm::vec3& pos) const {
  const glm::vec3 c = transform().position();
  return {(pos.x - c.x + width * 0.5f) / width, (pos.z - c.z + width * 0.5f) / width};
}

glm::vec3 WaterSegment::GetWaterNormal(const glm::vec3& pos) const {
  const glm::vec3 a = glm::normalize(glm::vec3(
      0, GetWaterHeight(pos + glm::vec3(0, 0, 0.2f)) - GetWaterHeight(pos + glm::vec3(0, 0, -0.2f)), 0.4f));
  const glm::vec3 b = glm::normalize(glm::vec3(
      0.4f, GetWaterHeight(pos + glm::vec3(0.2f, 0, 0)) - GetWaterHeight(pos + glm::vec3(-0.2f, 0, 0)), 0));
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace Keelhart
