// One fixed step of a river level's physics: two boats (a tug shoving a ship) between banks and
// rocks. The bare Bullet step is the yardstick a whole game frame is compared against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace platform;

/// A 120 m river 14 m wide: 16 bank pieces a side and 8 rocks (40 static colliders), a 3×2×8 ship
/// of 40 kg and a 2×1.5×4 tug of 10 kg that drives into its stern, both angled into the left bank.
struct RiverLevel {
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  PhysicsWorld world{engine};
  Rigidbody* ship = nullptr;
  Rigidbody* tug = nullptr;
  long long steps = 0;

  RiverLevel() {
    world.SetGravity({0, 0, 0});  // the boats float: buoyancy is the game's work, not Bullet's
    for (int i = 0; i < 16; ++i) {
      const float z = 7.5f * static_cast<float>(i);
      const float bend = 3.0f * std::sin(z / 40.0f);
      for (float side : {-1.0f, 1.0f}) {
        SceneObject* bank = engine.CreateObject("bank");
        bank->transform().localPosition = {bend + side * 8.0f, 0, z};
        bank->transform().localRotation = glm::angleAxis(0.075f * std::cos(z / 40.0f), glm::vec3(0, 1, 0));
        bank->AddComponent<BoxCollider>()->size = {2, 3, 7.6f};
      }
    }
    for (int i = 0; i < 8; ++i) {
      SceneObject* rock = engine.CreateObject("rock");
      const float z = 15.0f + 12.0f * static_cast<float>(i);
      rock->transform().localPosition = {(i % 2 ? 4.5f : -4.5f) + 3.0f * std::sin(z / 40.0f), 0, z};
      if (i % 2)
        rock->AddComponent<SphereCollider>()->radius = 1.2f;
      else
        rock->AddComponent<BoxCollider>()->size = {1.5f, 2, 1.5f};
    }
    ship = Boat("ship", {3, 2, 8}, 40);
    tug = Boat("tug", {2, 1.5f, 4}, 10);
    Reset();
    engine.Frame();  // one full step hands the bodies' settings (drag) to Bullet
  }

  Rigidbody* Boat(const char* name, glm::vec3 size, float mass) {
    SceneObject* o = engine.CreateObject(name);
    o->AddComponent<BoxCollider>()->size = size;
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetDrag(0.5f);
    rb->SetAngularDrag(2);
    return rb;
  }

  // Back to the start before the boats leave the river.
  void Reset() {
    for (Rigidbody* rb : {ship, tug}) {
      rb->SetVelocity({0, 0, 0});
      rb->SetAngularVelocity({0, 0, 0});
      rb->SetRotation(glm::quat(1, 0, 0, 0));
    }
    ship->SetPosition({-2, 0, 8});
    tug->SetPosition({-2, 0, 2});
  }

  // What the game's movers do each step: drive the tug into the ship's stern and the left bank.
  void Drive() {
    if (++steps % 500 == 0) Reset();
    tug->AddForce(glm::vec3(-60, 0, 200));
  }
};

// Bullet's own step of the level's bodies: no transform sync, no contact reports.
void BM_BulletStepBare(benchmark::State& state) {
  RiverLevel level;
  for (auto _ : state) {
    level.Drive();
    level.world.StepBare(0.02f);
  }
  state.SetLabel("2 dynamic + 40 static, per fixed step");
}
BENCHMARK(BM_BulletStepBare);

// The physics world's whole step: transform sync, Bullet's step, contacts and their callbacks.
void BM_PhysicsWorldStep(benchmark::State& state) {
  RiverLevel level;
  for (auto _ : state) {
    level.Drive();
    level.world.Step(0.02f);
    level.world.DispatchCallbacks();
  }
  state.counters["pairs"] = static_cast<double>(level.world.activePairCount());
}
BENCHMARK(BM_PhysicsWorldStep);

// A headless engine frame of one fixed step with nothing but the physics, interpolation included.
void BM_EngineFrameWithPhysics(benchmark::State& state) {
  RiverLevel level;
  for (auto _ : state) {
    level.Drive();
    level.engine.Frame();
  }
}
BENCHMARK(BM_EngineFrameWithPhysics);

// The camera's and the bot's queries against the level.
void BM_Raycast(benchmark::State& state) {
  RiverLevel level;
  for (int i = 0; i < 50; ++i) level.engine.Frame();
  RaycastHit hit;
  float angle = 0;
  for (auto _ : state) {
    angle += 0.1f;
    benchmark::DoNotOptimize(level.world.Raycast({0, 0, 10}, {std::sin(angle), 0, std::cos(angle)}, 30,
                                                 PhysicsWorld::kAllLayers, hit));
  }
}
BENCHMARK(BM_Raycast);

void BM_OverlapSphere(benchmark::State& state) {
  RiverLevel level;
  for (int i = 0; i < 50; ++i) level.engine.Frame();
  float z = 0;
  for (auto _ : state) {
    z = z > 110 ? 0 : z + 0.7f;
    benchmark::DoNotOptimize(level.world.OverlapSphere({0, 0, z}, 6));
  }
}
BENCHMARK(BM_OverlapSphere);

}  // namespace

BENCHMARK_MAIN();
