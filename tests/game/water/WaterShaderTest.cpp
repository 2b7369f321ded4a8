#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "game/water/PlaneBuilder.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "game/water/WaterSegment.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/VectorMath.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"

namespace Keelhart {
namespace {

constexpr int kSize = 160;
constexpr float kMin = -5, kMax = 5;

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

enum class Water { Bend, Banked, Offsets, Resized, Piece };

struct Scene {
  const char* name;
  Water water;
};

void FastWaves(WaveFields& w) {
  w.frequenceX = 4;  // waves fast enough to show a mismatch across the few pixels
  w.frequenceY = 2.5f;
  w.amplitudeX = 1.2f;
  w.amplitudeY = 0.9f;
}

// Water drawn from straight above with the shader writing a test output (a material float
// property) instead of colour: the height of the displaced surface where the pixel sees it, or
// the lighting normal.
class WaterShaderTest : public ::testing::TestWithParam<Scene> {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.05}};
  std::unique_ptr<platform::Renderer> renderer;
  platform::Camera* camera = nullptr;
  std::function<float(const glm::vec3&)> cpuHeight;
  std::function<glm::vec3(const glm::vec3&)> cpuNormal;
  RiverWater* river_ = nullptr;

  void SetUp() override {
    std::string why;
    platform::Window* window = OffscreenWindow(&why);
    if (!window) GTEST_SKIP() << "no OpenGL ES 3 context: " << why;
    renderer = std::make_unique<platform::Renderer>(*window);
    engine.SetRenderBackend(renderer.get());
  }
  void TearDown() override { engine.SetRenderBackend(nullptr); }

  static std::shared_ptr<platform::Material> OutputMaterial(const std::string& output) {
    auto material = std::make_shared<platform::Material>("water", "water test output");
    material->SetFloat(output, 1);
    material->SetFloat("_HeightMin", kMin);
    material->SetFloat("_HeightMax", kMax);
    return material;
  }

  void River(const std::string& output, Water kind) {
    platform::SceneObject* river = engine.CreateObject("river");
    platform::Engine::BuildScope scope(engine);
    auto* spline = river->AddComponent<platform::Spline>();
    if (kind == Water::Banked)  // rolled both ways, and sloped
      spline->SetNodes({{{-10, 0, -40}, 14}, {{0, 1, 0}, -18}, {{-10, 1.5f, 40}, 24}});
    else  // a gentle bend, so that the mesh and the projection have to agree on a curve
      spline->SetNodes({{{-10, 0.5f, -40}}, {{0, 0.5f, 0}}, {{-10, 0.5f, 40}}});
    river->AddComponent<SplinePositioner>()->spline = spline;
    auto* water = river->AddComponent<RiverWater>();
    FastWaves(*water);
    if (kind == Water::Offsets) {
      water->offsetX = 0.6f;
      water->offsetY = -0.9f;
    }
    river->AddComponent<platform::MeshRenderer>()->sharedMaterial = OutputMaterial(output);
    auto* tiling = river->AddComponent<platform::SplineMeshTiling>();
    auto* grid = river->AddComponent<Swellmark::PlaneBuilder>();
    grid->sizeX = 20;
    grid->sizeY = 8;
    grid->countX = 80;
    grid->countY = 32;
    grid->meshTiling = tiling;
    cpuHeight = [water](const glm::vec3& p) { return water->GetWaterHeight(p); };
    cpuNormal = [water](const glm::vec3& p) { return water->GetWaterNormal(p); };
    river_ = water;
  }

  void Piece(const std::string& output) {
    platform::SceneObject* piece = engine.CreateObject("piece");
    // Raised and turned: its waves still lie around y = 0, over world x and z.
    piece->transform().localPosition = {2, 3, -1};
    piece->transform().SetLocalEulerAngles({0, 90, 0});
    platform::Engine::BuildScope scope(engine);
    piece->AddComponent<platform::MeshRenderer>(platform::Mesh::Make(Swellmark::PlaneBuilder::Build(24, 16, 96, 64)),
                                                OutputMaterial(output));
    auto* water = piece->AddComponent<WaterSegment>();
    FastWaves(*water);
    water->offsetX = 0.4f;
    water->offsetY = 0.7f;
    cpuHeight = [water](const glm::vec3& p) { return water->GetWaterHeight(p); };
    cpuNormal = [water](const glm::vec3& p) { return water->GetWaterNormal(p); };
  }

  platform::Image Draw(const std::string& output) {
    const Water kind = GetParam().water;
    if (kind == Water::Piece)
      Piece(output);
    else
      River(output, kind);
    platform::SceneObject* eye = engine.CreateObject("camera");
    camera = eye->AddComponent<platform::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = kind == Water::Piece ? 14 : 30;
    camera->backgroundColor = {0, 0, 1, 1};
    eye->transform().SetPositionAndRotation({0, 50, 0}, platform::VectorMath::LookRotation({0, -1, 0}, {0, 0, 1}));
    for (int i = 0; i < 7; ++i) {  // the waves have moved on from time zero
      engine.Frame();
      if (i == 1 && kind == Water::Resized) {
        // After creation: the drawn water has to follow, as the boats do.
        river_->Width = 13;
        river_->Height = 7;
      }
    }
    return renderer->Capture(engine);
  }

  // Calls `check(colour, world position)` on a grid of pixels wholly inside the water (the
  // background is pure blue, which neither output writes); returns how many.
  template <typename Check>
  int ForWaterPixels(const platform::Image& image, Check check) const {
    int compared = 0;
    for (int row = 4; row < kSize - 4; row += 4)
      for (int x = 4; x < kSize - 4; x += 4) {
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

// The height written is the interpolated world position of the displaced surface, so the vertex
// stage's displacement is what is compared with the CPU's height at the same place.
TEST_P(WaterShaderTest, DrawnSurfaceIsTheCpuWater) {
  const platform::Image image = Draw("_HeightOutput");
  ASSERT_EQ(image.width, kSize);
  ASSERT_GT(engine.time(), 0.2);
  const float step = (kMax - kMin) / (255.0f * 255.0f);
  float worst = 0;
  std::string where;
  const int compared = ForWaterPixels(image, [&](const glm::u8vec4& c, const glm::vec3& world, int x, int row) {
    EXPECT_EQ(c.b, 0) << "pixel " << x << "," << row;
    const float drawn = kMin + (static_cast<float>(c.r) + static_cast<float>(c.g) / 255.0f) * 255.0f * step;
    const float cpu = cpuHeight(world);
    if (std::abs(drawn - cpu) > worst) {
      worst = std::abs(drawn - cpu);
      where = "pixel " + std::to_string(x) + "," + std::to_string(row) + ": drawn " + std::to_string(drawn) +
              ", CPU " + std::to_string(cpu);
    }
  });
  EXPECT_GT(compared, 150);
  // The 16-bit output and the straight pieces between vertices.
  EXPECT_LT(worst, 3 * step + 2e-3f) << where;
  RecordProperty("maxErrorMetres", std::to_string(worst));
}

// The lighting normal is the derivative of the same waves: it matches the CPU's GetWaterNormal
// (central differences) to within the 8-bit output and the mesh's straight pieces of the bend.
TEST_P(WaterShaderTest, DrawnNormalsMatchTheCpuNormal) {
  const platform::Image image = Draw("_NormalOutput");
  ASSERT_EQ(image.width, kSize);
  float steepest = 0, worst = 0;
  std::string where;
  const int compared = ForWaterPixels(image, [&](const glm::u8vec4& c, const glm::vec3& world, int x, int row) {
    const glm::vec3 drawn = glm::vec3(c) / 255.0f * 2.0f - 1.0f;
    const glm::vec3 cpu = glm::normalize(cpuNormal(world));
    steepest = std::max(steepest, std::abs(cpu.x) + std::abs(cpu.z));
    const glm::vec3 off = glm::abs(drawn - cpu);
    if (const float e = std::max({off.x, off.y, off.z}); e > worst) {
      worst = e;
      where = "pixel " + std::to_string(x) + "," + std::to_string(row);
    }
  });
  EXPECT_GT(compared, 150);
  EXPECT_LT(worst, 0.02f) << where;
  EXPECT_GT(steepest, 0.2f);  // the waves tilt the surface well beyond the tolerance
}

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(Waters, WaterShaderTest,
                         ::testing::Values(Scene{"Bend", Water::Bend}, Scene{"BankedAndSloped", Water::Banked},
                                           Scene{"Offsets", Water::Offsets}, Scene{"ResizedAfterCreation", Water::Resized},
                                           Scene{"RaisedTurnedPiece", Water::Piece}),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Keelhart
