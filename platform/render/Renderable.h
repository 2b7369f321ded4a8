#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

class Camera;
class Renderable;

/// Layers a renderer can be on; cameras pick layers through their culling mask.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
}  // namespace Layers

/// One particle or mesh instance of an instanced draw: position and uniform size, then colour.
struct InstanceData {
  glm::vec4 positionSize{0.0f};
  glm::vec4 color{1.0f};
};

/// One draw the renderer will issue: a mesh with a material (and overrides) at a model matrix,
/// once or once per instance.
struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const MaterialProperties* block = nullptr;
  glm::mat4 model{1.0f};
  const std::vector<InstanceData>* instances = nullptr;  ///< non-null: instanced
  /// A part of the mesh's indices: from `firstIndex`, `indexCount` of them (-1: to the end).
  uint32_t firstIndex = 0;
  int indexCount = -1;
  int queue = RenderQueue::Geometry;
  int sortingOrder = 0;
  float depth = 0.0f;  ///< view-space distance along the camera's forward, for sorting
  const Renderable* source = nullptr;
};

/// Base of the components that draw: a material, optional property overrides, a layer, world
/// bounds, and the draws it contributes to a camera.
class Renderable : public Component {
 public:
  Renderable();
  ~Renderable() override;

  int layer = Layers::Default;
  /// Order inside the same render queue, lower first (before the back-to-front sort).
  int sortingOrder = 0;
  std::shared_ptr<Material> sharedMaterial;

  /// This renderer's own material: a copy of the shared one made at the first call, so that
  /// changing it leaves other renderers alone.
  Material* material();

  void SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
    hasBlock_ = !block.isEmpty();
  }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = hasBlock_ ? block_ : MaterialPropertyBlock{}; }
  [[nodiscard]] bool HasPropertyBlock() const { return hasBlock_; }
  [[nodiscard]] const MaterialPropertyBlock* propertyBlock() const { return hasBlock_ ? &block_ : nullptr; }

  /// The box around what this renderer draws, in world space.
  [[nodiscard]] virtual Bounds bounds() const = 0;
  /// Appends this renderer's draws as `camera` sees them (CPU only; the renderer issues them).
  virtual void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) = 0;

  /// Every renderer that exists, in no particular order.
  [[nodiscard]] static const std::vector<Renderable*>& all();

 protected:
  /// Fills the fields common to every draw of this renderer.
  [[nodiscard]] DrawItem MakeDraw(const Camera& camera, const Mesh* mesh, const Material* material,
                                  const glm::mat4& model) const;

 private:
  MaterialPropertyBlock block_;
  bool hasBlock_ = false;
  bool ownsMaterial_ = false;
  size_t registryIndex_ = 0;
};

}  // namespace platform
