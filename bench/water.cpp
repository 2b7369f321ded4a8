// Water queries on a 1 km river and the per-step cost of floating bodies beside Bullet's own step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "game/floating/FloatingConfig.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/spline/Spline.h"

namespace {

using namespace Keelhart;

/// A 1 km S-shaped river through 50 control points, with two floating boats of three origins.
struct RiverScene {
  // The same step that BM_PhysicsWorldStep passes to the world. The engine is declared before the
  // world because the world is constructed from it.
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::PhysicsWorld world{engine};
  RiverWater* river = nullptr;
  std::vector<FloatingRigidbody*> boats;
  // Must keep 1024 entries, as the benchmarks wrap their index with a mask of 1023.
  std::vector<glm::vec3> queries;

  RiverScene() {
    std::vector<platform::SplineNode> nodes;
    for (int i = 0; i < 50; ++i) {
      // Dividing by 49 puts the first of the 50 points at 0 and the last at exactly 1000, about
      // 20.4 m apart.
      const float z = 1000.0f * static_cast<float>(i) / 49.0f;
      // One full sine period over the length: x is 60 at z = 250, back to 0 at 500 and -60 at 750.
      nodes.push_back({{60.0f * std::sin(z / 500.0f * 3.14159265f), 0, z}});
    }
    platform::SceneObject* s = engine.CreateObject("spline");
    auto* spline = s->AddComponent<platform::Spline>();
    spline->SetNodes(nodes);
    s->AddComponent<SplinePositioner>()->spline = spline;
    river = engine.CreateObject("river")->AddComponent<RiverWater>();
    auto* config = engine.CreateObject("config")->AddComponent<FloatingConfig>();
    config->tensionForce = 8;
    config->emersionHightThreshold = 0.1f;
    for (int b = 0; b < 2; ++b) {
      platform::SceneObject* o = engine.CreateObject("boat");
      // The boats start 300 m and 310 m along the curve, which leaves room between their 4 m long
      // boxes.
      o->transform().localPosition = spline->GetSampleAtDistance(300.0f + 10.0f * static_cast<float>(b)).location;
      o->AddComponent<platform::BoxCollider>()->size = {2, 1, 4};
      o->AddComponent<platform::Rigidbody>()->SetDrag(1);
      auto* f = o->AddComponent<FloatingRigidbody>();
      f->riverWater = river;
      for (int k = 0; k < 3; ++k) {
        platform::SceneObject* origin = engine.CreateObject("origin", o);
        // The three points form a triangle: (-1, -0.3, -1.5), (0, -0.3, 1.5) and (1, -0.3, -1.5).
        // They lie below the centre but inside the box, whose half height is 0.5.
        origin->transform().localPosition = {static_cast<float>(k) - 1.0f, -0.3f, k == 1 ? 1.5f : -1.5f};
        f->floatingOrigins.emplace_back(origin);
      }
      boats.push_back(f);
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> along(0, spline->Length()), across(-10, 10);
    for (int i = 0; i < 1024; ++i) {
      const platform::CurveSample c = spline->GetSampleAtDistance(along(rng));
      // The cross product points sideways, so the queries spread up to 10 m to either side of the
      // centre line: up (0, 1, 0) and tangent (0, 0, 1) give (1, 0, 0).
      queries.push_back(c.location + glm::cross(c.up, c.tangent) * across(rng));
    }
    benchmark::DoNotOptimize(river->GetWaterHeight(queries[0]));  // builds the projection grid
    for (int i = 0; i < 100; ++i) engine.Frame();  // let the boats settle
  }
};

RiverScene& Scene() {
  // Built on the first call and kept until the process ends. All benchmarks here share it, so each
  // one starts with the boats as the one before left them.
  static auto* scene = [] {
    platform::Log::SetConsoleEnabled(false);
    return new RiverScene();
  }();
  return *scene;
}

void BM_GetWaterHeight(benchmark::State& state) {
  RiverScene& s = Scene();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.river->GetWaterHeight(s.queries[i]));
    // Same as % 1024 for this power of two: after 1023 the index returns to 0.
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_GetWaterHeight);

void BM_GetWaterNormal(benchmark::State& state) {
  RiverScene& s = Scene();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.river->GetWaterNormal(s.queries[i]));
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_GetWaterNormal);

// The floating work of one physics step: both boats' buoyancy, tilt and turn.
void BM_FloatingBodiesStep(benchmark::State& state) {
  RiverScene& s = Scene();
  for (auto _ : state)
    for (FloatingRigidbody* f : s.boats) f->FixedUpdate();
}
BENCHMARK(BM_FloatingBodiesStep);

// Bullet's own step of the same world, with the transform sync and contact collection around it.
void BM_PhysicsWorldStep(benchmark::State& state) {
  RiverScene& s = Scene();
  for (auto _ : state) {
    // This is inside the timed loop, so the result includes the work that BM_FloatingBodiesStep
    // measures alone.
    for (FloatingRigidbody* f : s.boats) f->FixedUpdate();  // keeps the boats afloat
    s.world.Step(0.02f);
    s.world.DispatchCallbacks();
  }
}
BENCHMARK(BM_PhysicsWorldStep);

}  // namespace

BENCHMARK_MAIN();
