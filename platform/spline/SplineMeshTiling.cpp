/*
 * Repeats a source mesh along a spline by mapping each vertex's z to arc length and its x and y to
 * the spline's frame there. Build raises the version and calls Lay, which computes the vertices.
 * TakeMesh moves the result out and sets taken_; the next mesh() or TakeMesh then lays it again
 * from the retained source, with the version unchanged.
 */
#include "platform/spline/SplineMeshTiling.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"

namespace platform {

void SplineMeshTiling::SetSourceMesh(MeshData mesh, std::string name) {
  source_ = std::move(mesh);
  sourceName_ = std::move(name);
  if (FindSpline()) Build();
}

// An empty mesh_ may also mean it was handed over, so taken_ is tested too and Start causes no
// second build.
void SplineMeshTiling::Start() {
  if (!taken_ && mesh_.positions.empty() && !source_.positions.empty()) Build();
}

const MeshData& SplineMeshTiling::mesh() const {
  if (taken_) Lay();
  return mesh_;
}

MeshData SplineMeshTiling::TakeMesh() {
  if (taken_) Lay();
  if (mesh_.positions.empty()) return {};
  taken_ = true;
  return std::exchange(mesh_, MeshData{});
}

Spline* SplineMeshTiling::FindSpline() const {
  if (Spline* s = spline.get()) return s;
  return sceneObject().GetComponentInParent<Spline>();
}

void SplineMeshTiling::Build() {
  ++meshVersion_;
  Lay();
}

void SplineMeshTiling::Lay() const {
  mesh_.Clear();
  // Cleared before the early returns: when nothing can be laid, mesh() returns the empty mesh
  // instead of retrying on every call.
  taken_ = false;
  Spline* s = FindSpline();
  if (!s || s->curves().empty() || source_.positions.empty()) return;

  float xMin = source_.positions[0].x, xMax = xMin, zMin = source_.positions[0].z, zMax = zMin;
  for (const auto& p : source_.positions) {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    zMin = std::min(zMin, p.z);
    zMax = std::max(zMax, p.z);
  }
  const float pieceLength = zMax - zMin;
  const float length = s->Length();
  if (pieceLength <= 0 || length <= 0) return;
  // Rounds to the nearest whole number of copies, at least one. A 94 m spline and a 10 m piece
  // give 9 copies, each stretched by 94 / 90, about 1.044.
  const int copies = std::max(1, static_cast<int>(std::lround(length / pieceLength)));
  const float stretch = length / (static_cast<float>(copies) * pieceLength);
  const float width = uvWidth > 0 ? uvWidth : std::max(xMax - xMin, 1e-6f);
  const float unit = uvLength > 0 ? uvLength : 1.0f;
  const glm::mat4 toLocal = transform().worldToLocalMatrix();
  const size_t n = source_.positions.size();

  mesh_.positions.reserve(n * static_cast<size_t>(copies));
  mesh_.uvs.reserve(n * static_cast<size_t>(copies));
  mesh_.tangents.reserve(n * static_cast<size_t>(copies));
  for (int k = 0; k < copies; ++k) {
    for (const auto& p : source_.positions) {
      // The end of one copy and the start of the next map to the same distance, so seams meet. The
      // min absorbs rounding past the spline's end.
      const float distance = std::min((static_cast<float>(k) * pieceLength + (p.z - zMin)) * stretch, length);
      const CurveSample smp = s->GetSampleAtDistance(distance);
      const glm::vec3 side = glm::normalize(glm::cross(smp.up, smp.tangent));
      const glm::vec3 world = smp.location + side * p.x + smp.up * p.y;
      mesh_.positions.push_back(glm::vec3(toLocal * glm::vec4(world, 1.0f)));
      mesh_.uvs.emplace_back(p.x / width + 0.5f, distance / unit);
      mesh_.tangents.emplace_back(glm::vec3(toLocal * glm::vec4(side, 0.0f)), -1.0f);
    }
    const uint32_t base = static_cast<uint32_t>(static_cast<size_t>(k) * n);
    const auto& idx = source_.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
      if (idx[i] < n && idx[i + 1] < n && idx[i + 2] < n)  // a source triangle out of range is dropped
        mesh_.indices.insert(mesh_.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
  }
  mesh_.RecalculateNormals();
}

}  // namespace platform
