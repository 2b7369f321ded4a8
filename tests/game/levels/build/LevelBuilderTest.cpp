/*
 * Turns level definitions into scene objects and checks the result both as data and in moving
 * physics. Definitions come either from the shipped level folder or from Straight, a plain river
 * that tests adjust; BuildLevelScene then returns a BuiltLevel whose pointers lead to the parts
 * under test. Engine and physics world belong to the fixture, so each test gets its own pair, and
 * frames must be run by hand for bodies to move.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/levels/build/LevelBuilder.h"
#include "game/levels/build/LevelModels.h"
#include "game/levels/data/LevelParser.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/Spline.h"
#include "platform/spline/SplineMeshTiling.h"
#include "tests/support/TestPaths.h"

namespace Keelhart::leveldata {
namespace {

constexpr float kShipBeam = 3.0f;
constexpr float kShipSpeed = 3.0f;

class LevelBuilderTest : public ::testing::Test {
 protected:
  // Declared before the world, which is constructed from it and must be destroyed first. At 0.02
  // seconds a frame, 50 frames make one second.
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::PhysicsWorld world{engine};

  BuiltLevel Build(const LevelDef& def) { return BuildLevelScene(*engine.CreateObject("Level"), def); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
};

/// A straight river along +z, `length` metres long.
LevelDef Straight(float length, float width = 20) {
  LevelDef d;
  d.river.width = width;
  d.river.points = {{{0, 0, 0}, 0}, {{0, 0, length * 0.5f}, 0}, {{0, 0, length}, 0}};
  d.river.length = length;
  d.shipSpawn.distance = 20;
  d.tugSpawn.distance = 8;
  // For a length of 100 the finish lies at 90, with the ship at 20 and the tug at 8. Parking takes
  // a copy, so changing its offset or yaw later leaves the finish alone.
  d.finish.at.distance = length - 10;
  d.finish.parking = d.finish.at;
  d.cameras.emplace_back();
  return d;
}

// The widest free span across the river at the narrowest station: obstacles block their
// footprint across the river, and a little more along it, where a ship turns through.
float NarrowestPassage(const LevelDef& d) {
  const float wall = BankWallOffset(d.river.width);
  float narrowest = 2 * wall;
  for (float s = 0; s <= d.river.length; s += 0.5f) {
    std::vector<std::pair<float, float>> blocked;
    for (const ObstacleDef& o : d.obstacles) {
      // A size whose x is not positive stands for the default size of that kind.
      const glm::vec3 size = o.size.x > 0 ? o.size : DefaultObstacleSize(o.kind);
      const float c = std::abs(std::cos(glm::radians(o.at.yaw))), sn = std::abs(std::sin(glm::radians(o.at.yaw)));
      // Half extents of the turned box, across and along the river. A 4 by 2 footprint at yaw 90
      // gives 1 across and 2 along.
      const float across = c * size.x * 0.5f + sn * size.z * 0.5f, along = sn * size.x * 0.5f + c * size.z * 0.5f;
      if (std::abs(s - o.at.distance) <= along + 2.0f) blocked.emplace_back(o.at.offset - across, o.at.offset + across);
    }
    // Sorting by the left edge lets one sweep find the gaps, with from holding the furthest right
    // edge reached. With walls at 10 and blocks (-4, -1), (-3, -2) and (3, 5), the gaps are 6, 4
    // and 5. The max keeps the inner block from pulling from back to -2.
    std::sort(blocked.begin(), blocked.end());
    float from = -wall, widest = 0;
    for (const auto& [lo, hi] : blocked) {
      widest = std::max(widest, lo - from);
      from = std::max(from, hi);
    }
    // The gap up to the right wall; with nothing blocked it is the full width.
    widest = std::max(widest, wall - from);
    narrowest = std::min(narrowest, widest);
  }
  return narrowest;
}

TEST_F(LevelBuilderTest, EveryShippedLevelParsesBuildsAndCanBeSailed) {
  const LevelFolderResult all = LoadLevelFolder(test_support::LevelsDir());
  EXPECT_TRUE(all.errors.empty()) << all.errors.front();
  ASSERT_GE(all.levels.size(), 10u);
  int manual = 0, captions = 0;
  for (const LevelDef& def : all.levels) {
    SCOPED_TRACE(def.name);
    manual += def.manualParking;
    captions += !def.locationName.empty();
    // Everything placed along the river, so the journey and the passages can be measured.
    ASSERT_TRUE(def.shipSpawn.alongRiver && def.finish.at.alongRiver);
    // At 3 metres a second, 30 to 90 seconds means 90 to 270 metres between the ship's start and
    // the finish.
    const float seconds = (def.finish.at.distance - def.shipSpawn.distance) / kShipSpeed;
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 90.0f);
    for (const ObstacleDef& o : def.obstacles) ASSERT_TRUE(o.at.alongRiver);
    // The ship must find a gap of at least 7.5 metres, two and a half times its beam, at the
    // tightest station.
    EXPECT_GE(NarrowestPassage(def), 2.5f * kShipBeam);

    platform::SceneObject* root = engine.CreateObject("Level " + def.name);
    const BuiltLevel b = BuildLevelScene(*root, def);
    Frames(2);
    ASSERT_TRUE(b.river && b.spline && b.positioner && b.finishTrigger && b.parkingPoint && b.shipSpawn && b.tugSpawn);
    EXPECT_EQ(SplinePositioner::instance, b.positioner);
    EXPECT_FALSE(b.river->GetComponent<platform::SplineMeshTiling>()->mesh().positions.empty());
    EXPECT_EQ(b.obstacles.size(), def.obstacles.size());
    EXPECT_EQ(b.cameraRigs.size(), def.cameras.size());
    auto* trigger = b.finishTrigger->GetComponent<platform::BoxCollider>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->isTrigger);
    // Boats and the parking point lie inside the walls.
    for (const platform::Transform* t : {b.shipSpawn, b.tugSpawn, b.parkingPoint}) {
      // Measured flat, without height, from the nearest point of the river's centre line.
      const glm::vec3 p = t->position(), on = b.positioner->GetClosestPoint(p).position;
      EXPECT_LT(glm::length(glm::vec2(p.x - on.x, p.z - on.z)), BankWallOffset(def.river.width) - 1.0f);
    }
    // Drawn in few calls: the water, the land and the obstacles.
    EXPECT_LE(root->GetComponentsInChildren<platform::MeshRenderer>().size(), 3u);
    // Removes the level at once, so its colliders and positioner are gone before the next one is
    // built in the same engine.
    platform::SceneObject::DestroyImmediate(root);
  }
  EXPECT_GE(manual, 1);
  EXPECT_GE(captions, 5);
  // The first level teaches steering: wide water and few obstacles.
  EXPECT_GE(all.levels.front().river.width, 22.0f);
  EXPECT_LE(all.levels.front().obstacles.size(), 4u);
  // ... and gives a new player time to find the finger's way before the first rock: some fifteen
  // seconds of pushing the ship straight on.
  float firstObstacle = all.levels.front().river.length;
  // Starts from the river's length, so a level without obstacles is measured to the river's end.
  for (const ObstacleDef& o : all.levels.front().obstacles) firstObstacle = std::min(firstObstacle, o.at.distance);
  EXPECT_GE(firstObstacle - all.levels.front().shipSpawn.distance, 55.0f);
}

TEST_F(LevelBuilderTest, ObstaclesGetTheirCollidersAndDamageAndMarkersTheirPoses) {
  LevelDef d = Straight(100);
  auto obstacle = [](ObstacleKind kind, float distance, ColliderKind collider, int damage) {
    ObstacleDef o;
    o.kind = kind;
    o.at.distance = distance;
    o.collider = collider;
    o.damage = damage;
    return o;
  };
  // With automatic, the kind decides: mesh for the rock, capsule for the log, box for the pier. An
  // explicit choice wins over the kind, and none leaves the obstacle without a collider, though
  // its damage is still passed on.
  d.obstacles = {obstacle(ObstacleKind::rock, 30, ColliderKind::automatic, 1), obstacle(ObstacleKind::log, 40, ColliderKind::automatic, 2),
                 obstacle(ObstacleKind::pier, 50, ColliderKind::automatic, 3), obstacle(ObstacleKind::buoy, 60, ColliderKind::sphere, 0),
                 obstacle(ObstacleKind::rock, 70, ColliderKind::none, 5)};
  // A width of 0 makes the trigger span the river, 20 here.
  d.finish.size = {0, 6, 14};
  d.finish.parking.offset = 2;
  d.finish.parking.yaw = 90;
  d.cameras[0].offset = {0, 30, -20};
  d.cameras[0].pitch = 55;
  const BuiltLevel b = Build(d);
  ASSERT_EQ(b.obstacles.size(), 5u);
  EXPECT_TRUE(b.obstacles[0].first->GetComponent<platform::MeshCollider>());
  EXPECT_EQ(b.obstacles[1].first->GetComponent<platform::CapsuleCollider>()->direction, 0);
  EXPECT_GT(b.obstacles[2].first->GetComponent<platform::BoxCollider>()->size.y, DefaultObstacleSize(ObstacleKind::pier).y);
  EXPECT_TRUE(b.obstacles[3].first->GetComponent<platform::SphereCollider>());
  EXPECT_FALSE(b.obstacles[4].first->GetComponent<platform::Collider>());
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(b.obstacles[i].second, d.obstacles[i].damage);
  EXPECT_NEAR(b.obstacles[1].first->transform().position().z, 40.0f, 0.01f);

  EXPECT_FLOAT_EQ(b.finishTrigger->GetComponent<platform::BoxCollider>()->size.x, 20.0f);
  // Distance 90 and offset 2 give (2, 0, 90), and a yaw of 90 turns forward from +z to +x.
  EXPECT_NEAR(glm::distance(b.parkingPoint->position(), glm::vec3(2, 0, 90)), 0.0f, 0.01f);
  EXPECT_NEAR(glm::distance(b.parkingPoint->forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
  // The camera's offset counts from midway between the ship at 20 and the tug at 8.
  const glm::vec3 centre(0, 0, 14);
  EXPECT_NEAR(glm::distance(b.cameraRigs[0]->position(), centre + glm::vec3(0, 30, -20)), 0.0f, 0.01f);
  EXPECT_NEAR(b.cameraRigs[0]->forward().y, -std::sin(glm::radians(55.0f)), 1e-4f);
}

TEST_F(LevelBuilderTest, BankWallsStopBoatsAndLetThemSlideAlong) {
  const LevelDef d = Straight(100);
  Build(d);
  const float wall = BankWallOffset(d.river.width);
  struct Throw {
    const char* name;
    glm::vec3 from, velocity;
  };
  const Throw throws[] = {{"straight at the right bank", {0, 0, 40}, {8, 0, 0}},
                          {"straight at the left bank", {0, 0, 60}, {-8, 0, 0}},
                          {"glancing along the right bank", {4, 0, 50}, {2, 0, 6}},
                          {"back out of the start", {0, 0, 8}, {0, 0, -6}}};
  std::vector<platform::Rigidbody*> bodies;
  for (const Throw& t : throws) {
    platform::SceneObject* o = engine.CreateObject(t.name);
    o->transform().localPosition = t.from;
    o->AddComponent<platform::BoxCollider>()->size = {3, 1.5f, 6};
    auto* rb = o->AddComponent<platform::Rigidbody>();
    rb->SetMass(200);
    rb->SetUseGravity(false);
    // Without turning, the hull keeps its reach of 1.5 sideways and 3 lengthwise, which the limits
    // below rely on.
    rb->SetFreezeRotation(true);
    rb->SetVelocity(t.velocity);
    bodies.push_back(rb);
  }
  float maxX = 0, minX = 0, minZ = 1e9f;
  // Three seconds, in which 8 metres a second would carry a boat 24 metres, far past the bank.
  // Extremes are taken every frame, so a brief push through the wall counts too.
  for (int f = 0; f < 150; ++f) {
    engine.Frame();
    maxX = std::max(maxX, bodies[0]->position().x);
    minX = std::min(minX, bodies[1]->position().x);
    minZ = std::min(minZ, bodies[3]->position().z);
  }
  // The hull's half beam is 1.5 and its half length 3; a little penetration is the solver's.
  EXPECT_LE(maxX, wall - 1.5f + 0.1f);
  EXPECT_GE(minX, -wall + 1.5f - 0.1f);
  // The river is closed at z = 0 behind the start, so the hull's centre must stop about 3 metres
  // from it.
  EXPECT_GE(minZ, 3.0f - 0.1f);
  const glm::vec3 glancing = bodies[2]->position();
  EXPECT_LE(glancing.x, wall - 1.5f + 0.1f);
  // Sliding, not snagging: nearly all of the run along the bank is kept (an ordinary friction of
  // 0.5 would lose a tenth of it).
  EXPECT_GT(glancing.z - 50.0f, 0.95f * 6.0f * 3.0f);
}

}  // namespace
}  // namespace Keelhart::leveldata
