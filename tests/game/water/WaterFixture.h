#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/floating/FloatingConfig.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/spline/Spline.h"

namespace Keelhart::testing {

/// An engine with physics, a river spline and its positioner, and a river on it.
class WaterFixture : public ::testing::Test {
 protected:
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::PhysicsWorld world{engine};
  platform::Spline* spline = nullptr;
  SplinePositioner* positioner = nullptr;
  RiverWater* river = nullptr;

  /// A straight river along +z at height `y`, 200 m long.
  void StraightRiver(float y = 0) { MakeRiver({{{0, y, 0}}, {{0, y, 100}}, {{0, y, 200}}}); }

  /// An S-shaped river: `length` metres along z, swinging `swing` metres to either side.
  void SRiver(float length, int nodes, float swing) {
    std::vector<platform::SplineNode> n;
    for (int i = 0; i < nodes; ++i) {
      const float z = length * static_cast<float>(i) / static_cast<float>(nodes - 1);
      n.push_back({{swing * std::sin(z / length * 6.2831853f), 0, z}});
    }
    MakeRiver(n);
  }

  void MakeRiver(std::vector<platform::SplineNode> nodes) {
    platform::SceneObject* s = engine.CreateObject("spline");
    spline = s->AddComponent<platform::Spline>();
    spline->SetNodes(std::move(nodes));
    positioner = s->AddComponent<SplinePositioner>();
    positioner->spline = spline;
    river = engine.CreateObject("river")->AddComponent<RiverWater>();
  }

  /// Flat water: both amplitudes zero.
  void Calm() {
    river->amplitudeX = 0;
    river->amplitudeY = 0;
  }

  FloatingConfig* Config(float tension, float threshold) {
    auto* c = engine.CreateObject("config")->AddComponent<FloatingConfig>();
    c->tensionForce = tension;
    c->emersionHightThreshold = threshold;
    return c;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
};

}  // namespace Keelhart::testing
