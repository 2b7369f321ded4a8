#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "game/water/WaveFields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Keelhart {

/// A stand-alone square of water with the river's waves around y = 0, sized by its renderer. Its
/// renderer draws the given mesh moved onto y = 0 with this formula's coordinates as texture
/// coordinates, wherever the piece stands, so the shader only adds the waves.
class WaterSegment : public platform::Component, public WaveFields {
 public:
  platform::Ref<platform::MeshRenderer> meshRenderer;
  platform::MaterialPropertyBlock propertyBlock;
  /// The x size of the renderer's world bounds at creation; 0 without a renderer.
  float width = 0;

  /// Wave height under `pos`; 0 for a piece without a size.
  [[nodiscard]] float GetWaterHeight(const glm::vec3& pos) const;
  [[nodiscard]] glm::vec3 GetWaterNormal(const glm::vec3& pos) const;

  void Awake() override;
  void Update() override;

 private:
  /// The two wave coordinates of a world point: 0..1 across the piece along x and z.
  [[nodiscard]] glm::vec2 Coordinates(const glm::vec3& pos) const;
  /// Lays the drawn mesh out again when the renderer got another mesh or the piece moved.
  void FollowMesh();

  std::shared_ptr<platform::Mesh> source_, drawn_;
  glm::mat4 drawnMatrix_{0.0f};
};

}  // namespace Keelhart
