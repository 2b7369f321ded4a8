/*
 * Makes a flat grid as mesh data: vertices row by row along x, then two triangles per cell, then
 * normals. Start builds it from the component's fields and passes it to the tiling component, and
 * a refused grid arrives there as an empty mesh.
 */
#include "game/water/PlaneBuilder.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Swellmark {

namespace {
// 16,777,216 vertices, which the 32-bit indices below can number.
constexpr int64_t kMaxVertices = int64_t{1} << 24;
}

platform::MeshData PlaneBuilder::Build(float xSize, float ySize, int32_t xCount, int32_t yCount) {
  platform::MeshData m;
  // Widened before adding one, since the largest 32-bit count would overflow; the product still
  // fits in 64 bits.
  const int64_t vertices = (int64_t{xCount} + 1) * (int64_t{yCount} + 1);
  if (xCount < 1 || yCount < 1 || vertices > kMaxVertices || !std::isfinite(xSize) || !std::isfinite(ySize)) {
    platform::Log::Error("PlaneBuilder: cannot build a grid of " + std::to_string(xCount) + "x" +
                         std::to_string(yCount) + " cells over " + std::to_string(xSize) + "x" + std::to_string(ySize));
    return m;
  }
  const float cellX = xSize / static_cast<float>(xCount), cellY = ySize / static_cast<float>(yCount);
  m.positions.reserve(static_cast<size_t>(vertices));
  m.uvs.reserve(static_cast<size_t>(vertices));
  m.tangents.reserve(static_cast<size_t>(vertices));
  for (int32_t i = 0; i <= yCount; ++i)
    for (int32_t j = 0; j <= xCount; ++j) {
      // Subtracting half the extent centres the grid: size 5 in 10 cells runs from -2.5 to 2.5.
      m.positions.emplace_back(static_cast<float>(j) * cellX - static_cast<float>(xCount) * cellX * 0.5f, 0.0f,
                               static_cast<float>(i) * cellY - static_cast<float>(yCount) * cellY * 0.5f);
      m.uvs.emplace_back(static_cast<float>(j) / static_cast<float>(xCount), static_cast<float>(i) / static_cast<float>(yCount));
      m.tangents.emplace_back(1.0f, 0.0f, 0.0f, -1.0f);
    }
  m.indices.reserve(static_cast<size_t>(xCount) * static_cast<size_t>(yCount) * 6);
  const uint32_t row = static_cast<uint32_t>(xCount) + 1;
  for (uint32_t i = 0; i < static_cast<uint32_t>(yCount); ++i)
    for (uint32_t j = 0; j < static_cast<uint32_t>(xCount); ++j) {
      // With 10 cells across, a row has 11 vertices, so cell i = 1, j = 2 starts at 13 and gives
      // triangles 13, 24, 14 and 14, 24, 25. For positive sizes this order makes them face up.
      const uint32_t v = i * row + j;
      m.indices.insert(m.indices.end(), {v, v + row, v + 1, v + 1, v + row, v + row + 1});
    }
  m.RecalculateNormals();
  return m;
}

void PlaneBuilder::Start() {
  platform::SplineMeshTiling* tiling = meshTiling.get();
  if (!tiling) {
    platform::Log::Error("PlaneBuilder on '" + sceneObject().name() + "' has no mesh-tiling component");
    return;
  }
  tiling->SetSourceMesh(Build(sizeX, sizeY, countX, countY), kMeshName);
}

}  // namespace Swellmark
