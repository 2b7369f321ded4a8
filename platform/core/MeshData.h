#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace platform {

/// Plain vertex data of a triangle mesh, as procedural builders make it and the renderer uploads it.
/// Attribute arrays are either empty or as long as `positions`.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> tangents;
  std::vector<glm::vec4> colors;
  std::vector<uint32_t> indices;  ///< three per triangle

  [[nodiscard]] size_t vertexCount() const { return positions.size(); }
  [[nodiscard]] size_t triangleCount() const { return indices.size() / 3; }
  void Clear() { *this = MeshData{}; }

  /// Area-weighted smooth normals from the triangles.
  void RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
      if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
      // Clockwise triangles face the viewer in the left-handed world.
      glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
    for (auto& n : normals) {
      float len = glm::length(n);
      n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
  }
};

}  // namespace platform
