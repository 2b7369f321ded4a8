#include "game/water/WaterSegment.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void WaterSegment::Awake() {
  meshRenderer = GetComponent<platform::MeshRenderer>();
  width = meshRenderer ? meshRenderer->bounds().size().x : 0.0f;
}

void WaterSegment::Update() {
  waterTime = static_cast<float>(sceneObject().engine().time()) * wavesSpeed;
  for (const auto& [name, value] : SegmentProperties()) propertyBlock.SetFloat(name, value);
  if (platform::MeshRenderer* r = meshRenderer.get()) r->SetPropertyBlock(propertyBlock);
}

float WaterSegment::GetWaterHeight(const glm::vec3& pos) const {
  // Dividing by a zero width would give NaNs to every floating body above the piece.
  if (width <= 0) return 0;
  const glm::vec3 c = transform().position();
  const float u = (pos.x - c.x + width * 0.5f) / width;
  const float w = (pos.z - c.z + width * 0.5f) / width;
  return Waves(u, w);
}

glm::vec3 WaterSegment::GetWaterNormal(const glm::vec3& pos) const {
  const glm::vec3 a = glm::normalize(glm::vec3(
      0, GetWaterHeight(pos + glm::vec3(0, 0, 0.2f)) - GetWaterHeight(pos + glm::vec3(0, 0, -0.2f)), 0.4f));
  const glm::vec3 b = glm::normalize(glm::vec3(
      0.4f, GetWaterHeight(pos + glm::vec3(0.2f, 0, 0)) - GetWaterHeight(pos + glm::vec3(-0.2f, 0, 0)), 0));
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace Keelhart
