#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/MeshData.h"
#include "platform/core/Ref.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Swellmark {

/// Builds the river's grid mesh when it starts and hands it to the mesh-tiling component, which
/// lays it along the river spline.
class PlaneBuilder : public platform::Component {
 public:
  static constexpr const char* kMeshName = "Procedural Grid";

  float sizeX = 5;
  float sizeY = 5;
  int32_t countX = 10;
  int32_t countY = 10;
  platform::Ref<platform::SplineMeshTiling> meshTiling;

  /// A grid of xCount×yCount cells over xSize×ySize, centred on the origin in the horizontal
  /// plane. Counts below 1, or a grid too large to index, give an empty mesh and an error.
  [[nodiscard]] static platform::MeshData Build(float xSize, float ySize, int32_t xCount, int32_t yCount);

  void Start() override;
};

}  // namespace Swellmark
