/*
 * Checks the flat grid that PlaneBuilder makes, first as raw mesh data from the static Build and
 * then as the source piece a spline tiling repeats along a river. The last test needs an engine
 * frame, after which the tiling holds both the source grid and the laid mesh.
 */
#include <gtest/gtest.h>

#include "game/water/PlaneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/spline/Spline.h"

namespace Swellmark {
namespace {

// Two by three cells need 3 x 4 = 12 vertices and 2 x 3 x 6 = 36 indices.
TEST(PlaneBuilderTest, GridIsCentredRowByRowWithTwoTrianglesPerCell) {
  const platform::MeshData m = PlaneBuilder::Build(4, 6, 2, 3);  // cells of 2 x 2
  ASSERT_EQ(m.vertexCount(), 12u);
  ASSERT_EQ(m.indices.size(), 36u);
  EXPECT_EQ(m.positions[0], glm::vec3(-2, 0, -3));
  EXPECT_EQ(m.positions[1], glm::vec3(0, 0, -3));  // columns first
  EXPECT_EQ(m.positions[3], glm::vec3(-2, 0, -1));  // then the next row
  EXPECT_EQ(m.positions[11], glm::vec3(2, 0, 3));
  // Vertex 5 is row 1, column 2, so u = 2/2 and v = 1/3.
  EXPECT_EQ(m.uvs[5], glm::vec2(1.0f, 1.0f / 3.0f));
  EXPECT_EQ(m.tangents[7], glm::vec4(1, 0, 0, -1));
  // The cell at row 1, column 1 starts at vertex 4.
  const std::vector<uint32_t> cell(m.indices.begin() + 18, m.indices.begin() + 24);
  // A row holds three vertices, so 7 lies one row after 4. This winding makes both triangles face
  // up, in agreement with the normals.
  EXPECT_EQ(cell, (std::vector<uint32_t>{4, 7, 5, 5, 7, 8}));
  for (const auto& n : m.normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
}

TEST(PlaneBuilderTest, UnusableSizesGiveAnEmptyMesh) {
  platform::Log::SetConsoleEnabled(false);
  EXPECT_EQ(PlaneBuilder::Build(5, 5, 0, 10).vertexCount(), 0u);
  EXPECT_EQ(PlaneBuilder::Build(5, 5, 10, -3).vertexCount(), 0u);
  // Counts can be too large as well as too small: 2^20 cells each way would need about 2^40
  // vertices, more than 32-bit indices can address.
  EXPECT_EQ(PlaneBuilder::Build(5, 5, 1 << 20, 1 << 20).vertexCount(), 0u);
  platform::Log::SetConsoleEnabled(true);
}

TEST(PlaneBuilderTest, StartHandsTheGridToTheTiling) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* river = engine.CreateObject("river");
  river->AddComponent<platform::Spline>()->SetNodes({{{0, 0, 0}}, {{0, 0, 50}}});
  auto* tiling = river->AddComponent<platform::SplineMeshTiling>();
  auto* builder = river->AddComponent<PlaneBuilder>();
  builder->meshTiling = tiling;
  EXPECT_EQ(builder->sizeX, 5.0f);
  EXPECT_EQ(builder->countY, 10);
  // Only the width changes, so the vertex count and the number of pieces along the river stay the
  // same.
  builder->sizeX = 20;
  engine.Frame();
  EXPECT_EQ(tiling->sourceName(), "Procedural Grid");
  EXPECT_EQ(tiling->sourceMesh().vertexCount(), 121u);
  EXPECT_EQ(tiling->mesh().vertexCount(), 121u * 10);  // 50 m of 5 m pieces
}

}  // namespace
}  // namespace Swellmark
