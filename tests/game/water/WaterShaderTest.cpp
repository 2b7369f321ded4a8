#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/water/PlaneBuilder.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart {
namespace {

constexpr int kSize = 160;
constexpr float kMin = -3, kMax = 3;

platform::Window* OffscreenWindow(std::string* why) {
  static std::unique_ptr<platform::Window> window;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // no display needed
    platform::WindowDef def;
    def.width = kSize;
    def.height = kSize;
    def.highDpi = false;
    window = platform::Window::Create(def, &error);
  }
  *why = error;
  return window.get();
}

// The river on a gentle bend, drawn from straight above with the shader writing a test output
// (a material float property) instead of colour.
class WaterShaderTest : public ::testing::Test {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.05}};
  std::unique_ptr<platform::Renderer> renderer;
  platform::Camera* camera = nullptr;
  RiverWater* water = nullptr;

  void SetUp() override {
    std::string why;
    platform::Window* window = OffscreenWindow(&why);
    if (!window) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
    renderer = std::make_unique<platform::Renderer>(*window);
    engine.SetRenderBackend(renderer.get());
  }
  void TearDown() override { engine.SetRenderBackend(nullptr); }

  platform::Image Draw(const std::string& output) {
    platform::SceneObject* river = engine.CreateObject("river");
    {
      platform::Engine::BuildScope scope(engine);
      auto* spline = river->AddComponent<platform::Spline>();
      // A gentle bend, so that the mesh and the projection have to agree on a curve.
      spline->SetNodes({{{-10, 0.5f, -40}}, {{0, 0.5f, 0}}, {{-10, 0.5f, 40}}});
      river->AddComponent<SplinePositioner>()->spline = spline;
      water = river->AddComponent<RiverWater>();
      water->frequenceX = 4;  // waves fast enough to show a mismatch across the few pixels
      water->frequenceY = 2.5f;
      water->amplitudeX = 1.2f;
      water->amplitudeY = 0.9f;
      auto* renderer3d = river->AddComponent<platform::MeshRenderer>();
      auto material = std::make_shared<platform::Material>("water", "water test output");
      material->SetFloat(output, 1);
      material->SetFloat("_HeightMin", kMin);
      material->SetFloat("_HeightMax", kMax);
      renderer3d->sharedMaterial = material;
      auto* tiling = river->AddComponent<platform::SplineMeshTiling>();
      auto* grid = river->AddComponent<Swellmark::PlaneBuilder>();
      grid->sizeX = 20;
      grid->sizeY = 8;
      grid->countX = 40;
      grid->countY = 16;
      grid->meshTiling = tiling;
    }
    platform::SceneObject* eye = engine.CreateObject("camera");
    camera = eye->AddComponent<platform::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 30;
    camera->backgroundColor = {0, 0, 1, 1};
    eye->transform().SetPositionAndRotation({0, 50, 0}, platform::VectorMath::LookRotation({0, -1, 0}, {0, 0, 1}));
    for (int i = 0; i < 7; ++i) engine.Frame();  // the waves have moved on from time zero
    return renderer->Capture(engine);
  }

  // Calls `check(colour, world position)` on a grid of pixels wholly inside the river (the
  // background is pure blue, which neither output writes); returns how many.
  template <typename Check>
  int ForRiverPixels(const platform::Image& image, Check check) const {
    int compared = 0;
    for (int row = 4; row < kSize - 4; row += 6)
      for (int x = 4; x < kSize - 4; x += 6) {
        bool inside = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) inside = inside && image.At(x + dx, row + dy).b != 255;
        if (!inside) continue;
        const glm::vec3 world = camera->ScreenToWorldPoint(
            {static_cast<float>(x) + 0.5f, static_cast<float>(kSize - row) - 0.5f, 50.0f});
        check(image.At(x, row), world, x, row);
        ++compared;
      }
    return compared;
  }
};

// Compares the drawn heights with the CPU's GetWaterHeight at the same places.
TEST_F(WaterShaderTest, DrawnHeightsMatchTheCpuFormula) {
  const platform::Image image = Draw("_HeightOutput");
  ASSERT_EQ(image.width, kSize);
  ASSERT_GT(water->waterTime, 0.2f);
  const float step = (kMax - kMin) / (255.0f * 255.0f);
  const int compared = ForRiverPixels(image, [&](const glm::u8vec4& c, const glm::vec3& world, int x, int row) {
    EXPECT_EQ(c.b, 0) << "pixel " << x << "," << row;
    const float drawn = kMin + (static_cast<float>(c.r) + static_cast<float>(c.g) / 255.0f) * 255.0f * step;
    EXPECT_NEAR(drawn, water->GetWaterHeight(world), 3 * step + 2e-3f) << "pixel " << x << "," << row;
  });
  EXPECT_GT(compared, 60);
}

// The lighting normal is the derivative of the same waves: it matches the CPU's GetWaterNormal
// (central differences) to within the 8-bit output and the mesh's straight pieces of the bend.
TEST_F(WaterShaderTest, DrawnNormalsMatchTheCpuNormal) {
  const platform::Image image = Draw("_NormalOutput");
  ASSERT_EQ(image.width, kSize);
  float steepest = 0;
  const int compared = ForRiverPixels(image, [&](const glm::u8vec4& c, const glm::vec3& world, int x, int row) {
    const glm::vec3 drawn = glm::vec3(c) / 255.0f * 2.0f - 1.0f;
    const glm::vec3 cpu = glm::normalize(water->GetWaterNormal(world));
    steepest = std::max(steepest, std::abs(cpu.x) + std::abs(cpu.z));
    EXPECT_NEAR(drawn.x, cpu.x, 0.02f) << "pixel " << x << "," << row;
    EXPECT_NEAR(drawn.y, cpu.y, 0.02f) << "pixel " << x << "," << row;
    EXPECT_NEAR(drawn.z, cpu.z, 0.02f) << "pixel " << x << "," << row;
  });
  EXPECT_GT(compared, 60);
  EXPECT_GT(steepest, 0.2f);  // the waves tilt the surface well beyond the tolerance
}

}  // namespace
}  // namespace Keelhart
