#pragma once
#include <memory>

#include "platform/render/AlphaTarget.h"
#include "platform/render/Renderable.h"

namespace platform {

/// Draws a shared mesh with a material at its object's transform.
class MeshRenderer : public Renderable, public IAlphaTarget {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : mesh(std::move(mesh)) {
    sharedMaterial = std::move(material);
  }

  std::shared_ptr<Mesh> mesh;

  [[nodiscard]] Bounds bounds() const override;
  void CollectDraws(const Camera& camera, std::vector<DrawItem>& out) override;

  /// The alpha of "_Color", set through the property block so the material stays shared.
  [[nodiscard]] float alpha() const override;
  void SetAlpha(float alpha) override;
};

}  // namespace platform
