#include <gtest/gtest.h>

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

// Draws the river from straight above with the height written into the colour and compares the
// pixels with the CPU's GetWaterHeight at the same places.
TEST(WaterShader, DrawnHeightsMatchTheCpuFormula) {
  std::string why;
  platform::Window* window = OffscreenWindow(&why);
  if (!window) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.05}};
  platform::Renderer renderer(*window);
  engine.SetRenderBackend(&renderer);

  platform::SceneObject* river = engine.CreateObject("river");
  {
    platform::Engine::BuildScope scope(engine);
    auto* spline = river->AddComponent<platform::Spline>();
    // A gentle bend, so that the mesh and the projection have to agree on a curve.
    spline->SetNodes({{{-10, 0.5f, -40}}, {{0, 0.5f, 0}}, {{-10, 0.5f, 40}}});
    river->AddComponent<SplinePositioner>()->spline = spline;
    auto* water = river->AddComponent<RiverWater>();
    water->frequenceX = 4;  // waves fast enough to show a mismatch across the few pixels
    water->frequenceY = 2.5f;
    water->amplitudeX = 1.2f;
    water->amplitudeY = 0.9f;
    auto* renderer3d = river->AddComponent<platform::MeshRenderer>();
    auto material = std::make_shared<platform::Material>("water", "water height");
    material->SetFloat("_HeightOutput", 1);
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
  auto* camera = eye->AddComponent<platform::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 30;
  camera->backgroundColor = {0, 0, 1, 1};
  eye->transform().SetPositionAndRotation({0, 50, 0}, platform::VectorMath::LookRotation({0, -1, 0}, {0, 0, 1}));
  for (int i = 0; i < 7; ++i) engine.Frame();  // the waves have moved on from time zero
  const platform::Image image = renderer.Capture(engine);
  ASSERT_EQ(image.width, kSize);

  auto* water = river->GetComponent<RiverWater>();
  ASSERT_GT(water->waterTime, 0.2f);
  const float step = (kMax - kMin) / (255.0f * 255.0f);
  int compared = 0;
  for (int row = 4; row < kSize - 4; row += 6)
    for (int x = 4; x < kSize - 4; x += 6) {
      // Pixels at the river's edge may be partly background.
      bool inside = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) inside = inside && image.At(x + dx, row + dy).b == 0;
      if (!inside) continue;
      const glm::u8vec4 c = image.At(x, row);
      const float drawn = kMin + (static_cast<float>(c.r) + static_cast<float>(c.g) / 255.0f) * 255.0f * step;
      const glm::vec3 world = camera->ScreenToWorldPoint(
          {static_cast<float>(x) + 0.5f, static_cast<float>(kSize - row) - 0.5f, 50.0f});
      EXPECT_NEAR(drawn, water->GetWaterHeight(world), 3 * step + 2e-3f) << "pixel " << x << "," << row;
      ++compared;
    }
  EXPECT_GT(compared, 60);
  engine.SetRenderBackend(nullptr);
}

}  // namespace
}  // namespace Keelhart
