/*
 * Checks two water components in an engine that has no render backend. Objects whose parts depend
 * on each other are built inside a BuildScope, so their set-up waits until the scope closes and
 * sees values assigned after AddComponent. The assertions then read what the components left
 * behind: sizes, wave heights, shader properties, materials and log messages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/water/GameConfig.h"
#include "game/water/PlaneBuilder.h"
#include "game/water/WaterMaterialSetter.h"
#include "game/water/WaterSegment.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart {
namespace {

class WaterPiecesTest : public ::testing::Test {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
};

TEST_F(WaterPiecesTest, SegmentIsSizedByItsRendererAndWavesAroundZero) {
  platform::SceneObject* piece = engine.CreateObject("piece");
  piece->transform().localPosition = {100, 3, 50};
  {
    platform::Engine::BuildScope scope(engine);
    piece->AddComponent<platform::MeshRenderer>()->mesh = platform::Mesh::Make(Swellmark::PlaneBuilder::Build(10, 10, 4, 4));
    piece->AddComponent<WaterSegment>();
  }
  auto* w = piece->GetComponent<WaterSegment>();
  // The width is taken from the 10-unit plane mesh, before any frame has run.
  EXPECT_FLOAT_EQ(w->width, 10.0f);
  w->offsetX = 0.25f;
  w->offsetY = 0.5f;
  engine.Frame();
  // At the piece's centre both coordinates are 0.5; the piece's own height does not count.
  const float t = w->waterTime;
  EXPECT_GT(t, 0.0f);
  // The x offset is added but the y offset is subtracted. With offsetY 0.5 the second phase is
  // (0.5 - 0.5) * frequenceY = 0, leaving only the time term; a wrong sign would give 1 *
  // frequenceY.
  const float expected = w->amplitudeX * std::sin((0.5f + 0.25f) * w->frequenceX + t * w->timeMultiplierX) +
                         w->amplitudeY * std::sin((0.5f - 0.5f) * w->frequenceY + t * w->timeMultiplierY);
  EXPECT_NEAR(w->GetWaterHeight({100, 40, 50}), expected, 1e-6f);
  EXPECT_GT(w->GetWaterNormal({100, 0, 50}).y, 0.9f);
  // The piece writes its offsets too.
  const auto* block = w->meshRenderer->propertyBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_FLOAT_EQ(block->GetFloat("_OffsetY"), 0.5f);
  EXPECT_FLOAT_EQ(block->GetFloat("_WaterTime"), t);

  // Without a renderer there is no size to scale positions by. The height must then be exactly 0,
  // a check that NaN would fail too.
  auto* bare = engine.CreateObject("bare")->AddComponent<WaterSegment>();
  EXPECT_EQ(bare->width, 0.0f);
  EXPECT_EQ(bare->GetWaterHeight({1, 2, 3}), 0.0f);
}

TEST_F(WaterPiecesTest, MaterialSetterPicksTheRealisticWaterOnlyForWaterCreatedAfterTheSwitch) {
  auto simple = std::make_shared<platform::Material>("water", "simple water");
  auto realistic = std::make_shared<platform::Material>("water", "realistic water");
  auto* config = engine.CreateObject("config")->AddComponent<GameConfig>();
  auto makeRiver = [&] {
    platform::SceneObject* river = engine.CreateObject("river");
    // The scope has to outlive the assignment to `materials` below; it closes on return, and the
    // setter picks its material then, with no frame needed.
    platform::Engine::BuildScope scope(engine);
    platform::SceneObject* mesh = engine.CreateObject("mesh", river);
    mesh->AddComponent<platform::MeshRenderer>();
    mesh->AddComponent<platform::SplineMeshTiling>();
    // Order matters: simple first, realistic second. The setter sits on the parent, while the
    // renderer and tiling it changes are on the child.
    river->AddComponent<WaterMaterialSetter>()->materials = {simple, realistic};
    return mesh;
  };
  platform::SceneObject* first = makeRiver();
  config->realisticWater = true;
  platform::SceneObject* second = makeRiver();
  EXPECT_EQ(first->GetComponent<platform::MeshRenderer>()->sharedMaterial, simple);
  // The tiling receives the material's name, the renderer the material itself.
  EXPECT_EQ(first->GetComponent<platform::SplineMeshTiling>()->material, "simple water");
  EXPECT_EQ(second->GetComponent<platform::MeshRenderer>()->sharedMaterial, realistic);
  EXPECT_EQ(second->GetComponent<platform::SplineMeshTiling>()->material, "realistic water");
}

TEST_F(WaterPiecesTest, MaterialSetterWithoutItsPartsReportsAndLeavesTheSceneAlone) {
  int errors = 0;
  platform::Log::SetConsoleEnabled(false);
  auto token = platform::Log::messageReceived().Subscribe([&](const std::string& m, const std::string&, platform::LogType) {
    // Adds 1 for a message matching either text and 0 for others, so unrelated log output cannot
    // upset the count.
    errors += m.find("WaterMaterialSetter on 'river' needs a simple and a realistic") != std::string::npos ||
              m.find("WaterMaterialSetter on 'lonely' finds no mesh renderer") != std::string::npos;
  });
  platform::SceneObject* river = engine.CreateObject("river");
  {
    platform::Engine::BuildScope scope(engine);
    river->AddComponent<platform::MeshRenderer>();
    river->AddComponent<platform::SplineMeshTiling>();
    // One material where two are needed: even this one must not be applied, as the null check at
    // the end shows.
    river->AddComponent<WaterMaterialSetter>()->materials = {std::make_shared<platform::Material>("water")};
  }
  {
    platform::Engine::BuildScope scope(engine);
    // Two materials get this setter past the first complaint, so the absent renderer is what it
    // reports.
    engine.CreateObject("lonely")->AddComponent<WaterMaterialSetter>()->materials = {
        std::make_shared<platform::Material>("water"), std::make_shared<platform::Material>("water")};
  }
  platform::Log::messageReceived().Unsubscribe(token);
  platform::Log::SetConsoleEnabled(true);
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(river->GetComponent<platform::MeshRenderer>()->sharedMaterial, nullptr);
}

}  // namespace
}  // namespace Keelhart
