/*
 * Manages vertex data that can be let go and built again from a stored function. Readers call
 * Rebuild when released_ is set, which restores the data and refreshes the counts; bounds are
 * computed on demand and cached until the next edit. Const methods may therefore change the mesh,
 * so threads sharing one need a lock even for reading.
 */
#include "platform/render/Mesh.h"

namespace platform {

Mesh::Mesh(MeshData data, std::string n) : name(std::move(n)), data_(std::move(data)) {}

std::shared_ptr<Mesh> Mesh::Make(MeshData data, std::string name) {
  return std::make_shared<Mesh>(std::move(data), std::move(name));
}

std::shared_ptr<Mesh> Mesh::Generated(std::function<MeshData()> build, std::string name) {
  auto mesh = std::make_shared<Mesh>(build ? build() : MeshData{}, std::move(name));
  mesh->build_ = std::move(build);
  // Counts and bounds are taken now so that they can be answered after the data is let go, without
  // a rebuild.
  mesh->vertexCount_ = mesh->data_.vertexCount();
  mesh->triangleCount_ = mesh->data_.triangleCount();
  mesh->counted_ = true;
  (void)mesh->bounds();
  return mesh;
}

std::shared_ptr<Mesh> Mesh::Deferred(std::function<MeshData()> build, std::string name) {
  auto mesh = std::make_shared<Mesh>(MeshData{}, std::move(name));
  mesh->build_ = std::move(build);
  // Released with counted_ still false, so the first request for data, counts or bounds runs the
  // build.
  mesh->released_ = true;
  return mesh;
}

void Mesh::ReleaseGeneratedData() const {
  // Without build_ the data could not be restored. Bounds are cached before it goes, since
  // computing them later would force a rebuild.
  if (!build_ || released_ || dynamic) return;
  (void)bounds();
  released_ = true;
  data_ = MeshData{};
}

// Leaves the version and any cached bounds as they are, so build_ must give the same mesh on every
// call.
void Mesh::Rebuild() const {
  released_ = false;
  data_ = build_ ? build_() : MeshData{};
  vertexCount_ = data_.vertexCount();
  triangleCount_ = data_.triangleCount();
  counted_ = true;
}

void Mesh::SetData(MeshData data) {
  EditData() = std::move(data);
}

void Mesh::RecalculateNormals() { EditData().RecalculateNormals(); }

const Bounds& Mesh::bounds() const {
  if (!boundsValid_) {
    if (released_) Rebuild();
    if (data_.positions.empty()) {
      bounds_ = {};
    } else {
      // Starting from the first vertex rather than zero keeps the origin out of the box when the
      // mesh lies away from it.
      glm::vec3 mn = data_.positions[0], mx = mn;
      for (const auto& p : data_.positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
      }
      bounds_ = Bounds::FromMinMax(mn, mx);
    }
    boundsValid_ = true;
  }
  return bounds_;
}

std::string Mesh::Validate() const {
  if (released_) Rebuild();
  const size_t n = data_.positions.size();
  auto attr = [n](size_t size, const char* what) -> std::string {
    // An empty attribute counts as absent; one that is present needs an entry for each vertex.
    if (size != 0 && size != n)
      return std::string(what) + " has " + std::to_string(size) + " entries for " + std::to_string(n) + " vertices";
    return {};
  };
  for (std::string e : {attr(data_.normals.size(), "normals"), attr(data_.uvs.size(), "uvs"),
                        attr(data_.tangents.size(), "tangents"), attr(data_.colors.size(), "colors")})
    if (!e.empty()) return e;
  if (data_.indices.size() % 3 != 0)
    return "index count " + std::to_string(data_.indices.size()) + " is not a multiple of 3";
  // With 4 vertices, index 3 passes and index 4 is reported.
  for (size_t i = 0; i < data_.indices.size(); ++i)
    if (data_.indices[i] >= n)
      return "index " + std::to_string(i) + " is " + std::to_string(data_.indices[i]) + ", past the " +
             std::to_string(n) + " vertices";
  return {};
}

}  // namespace platform
