#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/water/PlaneBuilder.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/water/WaterSegment.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

// What the water hands to the renderer: the shader properties and a mesh whose still surface and
// texture coordinates are those of the CPU formula, so that the shader only has to add the waves.
namespace Keelhart {
namespace {

// Distinct values, so that a property written from the wrong field shows.
void SetDistinctWaves(WaveFields& w) {
  w.frequenceX = 4.1f;
  w.frequenceY = 2.6f;
  w.amplitudeX = 1.3f;
  w.amplitudeY = 0.7f;
  w.wavesSpeed = 1.5f;
  w.timeMultiplierX = 0.45f;
  w.timeMultiplierY = 0.95f;
  w.offsetX = 0.3f;
  w.offsetY = -0.8f;
}

float ShaderWaves(const WaveFields& w, const glm::vec2& uv) {
  return w.amplitudeX * std::sin((uv.x + w.offsetX) * w.frequenceX + w.waterTime * w.timeMultiplierX) +
         w.amplitudeY * std::sin((uv.y - w.offsetY) * w.frequenceY + w.waterTime * w.timeMultiplierY);
}

class WaterDrawingTest : public ::testing::Test {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};

  RiverWater* River(std::vector<platform::SplineNode> nodes, const glm::vec3& at = glm::vec3(0.0f)) {
    platform::SceneObject* s = engine.CreateObject("spline");
    auto* spline = s->AddComponent<platform::Spline>();
    spline->SetNodes(std::move(nodes));
    s->AddComponent<SplinePositioner>()->spline = spline;
    platform::SceneObject* o = engine.CreateObject("river");
    o->transform().localPosition = at;
    platform::Engine::BuildScope scope(engine);
    auto* river = o->AddComponent<RiverWater>();
    SetDistinctWaves(*river);
    o->AddComponent<platform::MeshRenderer>();
    auto* tiling = o->AddComponent<platform::SplineMeshTiling>();
    tiling->spline = spline;
    auto* grid = o->AddComponent<Swellmark::PlaneBuilder>();
    grid->sizeX = 20;
    grid->sizeY = 6;
    grid->countX = 10;
    grid->countY = 3;
    grid->meshTiling = tiling;
    return river;
  }

  // Every vertex of the drawn mesh, in world space, with its texture coordinates.
  template <typename Check>
  static int ForDrawnVertices(const platform::MeshRenderer& r, Check check) {
    if (!r.mesh) return 0;
    const platform::MeshData& d = r.mesh->data();
    const glm::mat4 toWorld = r.transform().localToWorldMatrix();
    if (d.uvs.size() != d.positions.size()) return 0;
    for (size_t i = 0; i < d.positions.size(); ++i) check(glm::vec3(toWorld * glm::vec4(d.positions[i], 1.0f)), d.uvs[i]);
    return static_cast<int>(d.positions.size());
  }
};

TEST_F(WaterDrawingTest, RiverAndPieceWriteEveryShaderPropertyFromItsField) {
  RiverWater* river = River({{{0, 0, 0}}, {{0, 0, 50}}});
  platform::SceneObject* p = engine.CreateObject("piece");
  WaterSegment* piece = nullptr;
  {
    platform::Engine::BuildScope scope(engine);
    p->AddComponent<platform::MeshRenderer>()->mesh = platform::Mesh::Make(Swellmark::PlaneBuilder::Build(10, 10, 2, 2));
    piece = p->AddComponent<WaterSegment>();
  }
  SetDistinctWaves(*piece);
  piece->offsetX = -0.2f;  // not the river's, so that the two blocks cannot be mixed up
  engine.Frame();
  engine.Frame();
  // The river writes the offsets too: its height formula uses them, so a shader without them
  // would draw other waves than the boats float on.
  for (const WaveFields* w : {static_cast<const WaveFields*>(river), static_cast<const WaveFields*>(piece)}) {
    const std::vector<std::pair<std::string, float>> expected = {
        {"_FrequenceX", w->frequenceX},   {"_FrequenceY", w->frequenceY},          {"_AmplitudeX", w->amplitudeX},
        {"_AmplitudeY", w->amplitudeY},   {"_TimeMultiplierX", w->timeMultiplierX}, {"_TimeMultiplierY", w->timeMultiplierY},
        {"_WaterTime", w->waterTime},     {"_OffsetX", w->offsetX},                {"_OffsetY", w->offsetY}};
    const platform::MeshRenderer* r = w == river ? river->meshRenderer.get() : piece->meshRenderer.get();
    ASSERT_NE(r, nullptr);
    const platform::MaterialPropertyBlock* block = r->propertyBlock();
    ASSERT_NE(block, nullptr);
    std::vector<std::pair<std::string, float>> written;
    for (const auto& e : block->entries()) {
      EXPECT_EQ(e.kind, platform::MaterialProperties::Kind::Float) << e.name;
      written.emplace_back(e.name, e.value.x);
    }
    EXPECT_EQ(written, expected) << (w == river ? "river" : "piece");
  }
  EXPECT_FLOAT_EQ(river->waterTime, static_cast<float>(engine.time()) * 1.5f);
}

// The river mesh's height is the CPU's base height and its texture coordinates the CPU's lateral
// and longitudinal coordinates at every vertex, for banked and sloped rivers, a river object away
// from the origin and a width and length changed after creation.
TEST_F(WaterDrawingTest, RiverMeshCarriesTheCpuSurfaceAtEveryVertex) {
  struct Case {
    const char* name;
    std::vector<platform::SplineNode> nodes;
    glm::vec3 at;
    float width, height;  ///< set after the first frame; 0 keeps the initial value
  };
  const std::vector<Case> cases = {
      {"bend", {{{-10, 0.5f, -40}}, {{0, 0.5f, 0}}, {{-10, 0.5f, 40}}}, {}, 0, 0},
      {"banked and sloped", {{{-10, 0, -40}, 14}, {{0, 2, 0}, -20}, {{-10, 3, 40}, 25}}, {}, 0, 0},
      {"object off the origin", {{{0, 1, 0}, 10}, {{5, 1, 60}}}, {30, -2, 7}, 0, 0},
      {"width and length changed", {{{-10, 0.5f, -40}}, {{0, 0.5f, 0}}, {{-10, 0.5f, 40}, 15}}, {}, 13, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RiverWater* river = River(c.nodes, c.at);
    engine.Frame();
    if (c.width > 0) river->Width = c.width;
    if (c.height > 0) river->Height = c.height;
    engine.Frame();
    float worst = 0;
    const int vertices = ForDrawnVertices(*river->meshRenderer, [&](const glm::vec3& world, const glm::vec2& uv) {
      worst = std::max(worst, std::abs(world.y + ShaderWaves(*river, uv) - river->GetWaterHeight(world)));
    });
    EXPECT_GT(vertices, 100);
    EXPECT_LT(worst, 1e-4f);
    for (auto* t : river->sceneObject().GetComponentsInChildren<platform::SplineMeshTiling>(true)) {
      EXPECT_EQ(t->uvWidth, river->Width);
      EXPECT_EQ(t->uvLength, river->Height);
    }
    engine.DestroyImmediate(&river->sceneObject());
  }
}

// Once on the GPU the surface and the tiling's laid mesh are let go; whoever reads them next (a
// new GL context, a test) gets the very same data laid out again, with no new version to upload.
TEST_F(WaterDrawingTest, RiverSurfaceLetGoAfterUploadComesBackTheSame) {
  RiverWater* river = River({{{-10, 0, -40}, 14}, {{0, 2, 0}, -20}, {{-10, 3, 40}, 25}}, {3, -1, 2});
  engine.Frame();
  auto* tiling = river->sceneObject().GetComponent<platform::SplineMeshTiling>();
  const std::shared_ptr<platform::Mesh> mesh = river->meshRenderer->mesh;
  ASSERT_TRUE(mesh && tiling);
  const platform::MeshData drawn = mesh->data();
  ASSERT_GT(drawn.vertexCount(), 100u);
  const uint64_t version = mesh->version(), laidVersion = tiling->meshVersion();

  mesh->ReleaseGeneratedData();  // what the upload does
  EXPECT_FALSE(mesh->dataResident());
  const platform::MeshData laid = tiling->mesh();
  EXPECT_EQ(laid.vertexCount(), drawn.vertexCount()) << "the tiling lays its mesh out again when asked";
  EXPECT_EQ(laid.indices, drawn.indices);
  const platform::MeshData again = mesh->data();
  EXPECT_EQ(again.positions, drawn.positions);
  EXPECT_EQ(again.uvs, drawn.uvs);
  EXPECT_EQ(again.normals, drawn.normals);
  EXPECT_EQ(again.tangents, drawn.tangents);
  EXPECT_EQ(again.indices, drawn.indices);
  engine.Frame();
  EXPECT_EQ(river->meshRenderer->mesh, mesh) << "nothing changed, so nothing is replaced";
  EXPECT_EQ(mesh->version(), version);
  EXPECT_EQ(tiling->meshVersion(), laidVersion);
}

// The piece's waves lie around y = 0 wherever the piece is, across world x and z, as the CPU has
// them; also after the piece moved.
TEST_F(WaterDrawingTest, PieceMeshCarriesTheCpuSurfaceAtEveryVertex) {
  platform::SceneObject* p = engine.CreateObject("piece");
  p->transform().localPosition = {2, 3, -1};
  p->transform().SetLocalEulerAngles({0, 90, 0});
  WaterSegment* piece = nullptr;
  {
    platform::Engine::BuildScope scope(engine);
    p->AddComponent<platform::MeshRenderer>()->mesh = platform::Mesh::Make(Swellmark::PlaneBuilder::Build(24, 16, 6, 4));
    piece = p->AddComponent<WaterSegment>();
  }
  SetDistinctWaves(*piece);
  EXPECT_NEAR(piece->width, 16.0f, 1e-4f);  // turned: the short side runs along x
  for (const glm::vec3& at : {glm::vec3(2, 3, -1), glm::vec3(-5, 1, 4)}) {
    SCOPED_TRACE(at.x);
    p->transform().localPosition = at;
    engine.Frame();
    float worst = 0;
    const int vertices = ForDrawnVertices(*piece->meshRenderer, [&](const glm::vec3& world, const glm::vec2& uv) {
      worst = std::max(worst, std::abs(world.y + ShaderWaves(*piece, uv) - piece->GetWaterHeight(world)));
    });
    EXPECT_EQ(vertices, 35);
    EXPECT_LT(worst, 1e-4f);
  }
  EXPECT_NEAR(piece->width, 16.0f, 1e-4f);
}

}  // namespace
}  // namespace Keelhart
