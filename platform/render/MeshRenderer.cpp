/*
 * Places a shared mesh and material in the world: it gives world bounds, adds a draw item when
 * there is something to draw, and overrides opacity through the property block, leaving the shared
 * material unchanged.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"

namespace platform {

Bounds MeshRenderer::bounds() const {
  const glm::mat4 m = transform().localToWorldMatrix();
  // Column 3 of the matrix is the translation, so without a mesh the bounds shrink to the object's
  // position.
  if (!mesh) return {glm::vec3(m[3]), glm::vec3(0.0f)};
  return mesh->bounds().Transformed(m);
}

void MeshRenderer::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
  // On a deferred mesh, asking for the triangle count triggers the first build.
  if (!mesh || !sharedMaterial || mesh->triangleCount() == 0) return;
  out.push_back(MakeDraw(camera, mesh.get(), sharedMaterial.get(), transform().localToWorldMatrix()));
}

float MeshRenderer::alpha() const {
  if (const auto* b = propertyBlock(); b && b->Has("_Color", MaterialProperties::Kind::Color))
    return b->GetColor("_Color").a;
  return sharedMaterial ? sharedMaterial->color().a : 1.0f;
}

void MeshRenderer::SetAlpha(float a) {
  MaterialPropertyBlock block;
  // Starts from the current block so that its other overrides survive being written back.
  GetPropertyBlock(block);
  glm::vec4 c = block.Has("_Color", MaterialProperties::Kind::Color) ? block.GetColor("_Color")
                : sharedMaterial                                     ? sharedMaterial->color()
                                                                     : glm::vec4(1.0f);
  c.a = a;
  block.SetColor("_Color", c);
  SetPropertyBlock(block);
}

}  // namespace platform
