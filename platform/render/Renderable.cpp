/*
 * Keeps a process-wide list of living renderables, which enter and leave it in their constructor
 * and destructor, and fills in the draw fields they share.
 */
#include "platform/render/Renderable.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace platform {
namespace {
std::vector<Renderable*>& Registry() {
  static std::vector<Renderable*> all;
  return all;
}
}  // namespace

Renderable::Renderable() {
  registryIndex_ = Registry().size();
  Registry().push_back(this);
}

Renderable::~Renderable() {
  auto& r = Registry();
  // Swap-remove: draw order comes from sorting, not from this list.
  r[registryIndex_] = r.back();
  // The moved entry must learn its new slot, or its own removal would hit the wrong one: with five
  // entries, removing index 1 moves index 4 there.
  r[registryIndex_]->registryIndex_ = registryIndex_;
  r.pop_back();
}

const std::vector<Renderable*>& Renderable::all() { return Registry(); }

Material* Renderable::material() {
  if (!sharedMaterial) return nullptr;
  if (!ownsMaterial_) {
    sharedMaterial = std::make_shared<Material>(*sharedMaterial);
    ownsMaterial_ = true;
  }
  return sharedMaterial.get();
}

DrawItem Renderable::MakeDraw(const Camera& camera, const Mesh* mesh, const Material* mat, const glm::mat4& model) const {
  DrawItem d;
  d.mesh = mesh;
  d.material = mat;
  d.block = propertyBlock();
  d.model = model;
  d.queue = mat ? mat->queue() : RenderQueue::Geometry;
  d.sortingOrder = sortingOrder;
  const Transform& cam = camera.transform();
  // Measured at the centre of the bounds, so draws made here by one renderable share a depth.
  d.depth = glm::dot(bounds().center - cam.position(), cam.forward());
  d.source = this;
  return d;
}

}  // namespace platform
