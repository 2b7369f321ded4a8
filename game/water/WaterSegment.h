#pragma once
#include <glm/glm.hpp>

#include "game/water/WaveFields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Keelhart {

/// A stand-alone square of water with the river's waves around y = 0, sized by its renderer.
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
};

}  // namespace Keelhart
