/*
 * Checks ray casts and overlap queries of a physics world against one fixed scene. The fixture
 * lays out its colliders and runs one frame with gravity off, so the queries see objects the world
 * has already taken in. Expected distances are worked out by hand from centres and half sizes.
 * Queries go to the world directly or through the static Physics functions, which the last test
 * also calls with no world present.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

// A row of things along +x: a wall, a trigger zone, a rock on layer 2 and a boat of two hull parts.
class QueryTest : public ::testing::Test {
 protected:
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  // Declared after the engine, so it is built on a live engine and destroyed before it.
  PhysicsWorld world{engine};
  Collider *zone = nullptr, *rock = nullptr, *wall = nullptr, *bow = nullptr, *stern = nullptr;
  Rigidbody* boat = nullptr;

  QueryTest() {
    world.SetGravity({0, 0, 0});
    zone = Box("zone", {4, 0, 0}, {1, 1, 1});
    zone->isTrigger = true;
    rock = engine.CreateObject("rock")->AddComponent<SphereCollider>();
    rock->transform().localPosition = {8, 0, 0};
    rock->layer = 2;
    SceneObject* b = engine.CreateObject("boat");
    b->transform().localPosition = {12, 0, 0};
    boat = b->AddComponent<Rigidbody>();
    // In world space the parts sit at 11.5 and 12.5, each 1 wide, so the hull covers x from 11 to
    // 13.
    stern = Box("stern", {-0.5f, 0, 0}, {1, 1, 1}, b);
    bow = Box("bow", {0.5f, 0, 0}, {1, 1, 1}, b);
    wall = Box("wall", {20, 0, 0}, {1, 10, 10});
    engine.Frame();
  }
  Collider* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, SceneObject* parent = nullptr) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->transform().localPosition = pos;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  // Keeps the order of the query result, so the comparisons below also fix that order.
  static std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->sceneObject().name());
    return out;
  }
};

TEST_F(QueryTest, RaycastFindsTheNearestSelectedCollider) {
  struct Case {
    glm::vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    bool triggers;
    const char* expected;  // null: no hit
    float distance;
  };
  const uint32_t notRocks = ~(1u << 2);
  // Distances run to the face the ray meets: rock 8 - 0.5 = 7.5, zone 4 - 0.5 = 3.5, and from x =
  // 16 backwards the bow's face at 13, so 3. A limit of 7.4 stops just short of the rock.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, false, "rock", 7.5f},
      {{0, 0, 0}, {2, 0, 0}, 100, PhysicsWorld::kAllLayers, true, "zone", 3.5f},  // direction need not be unit
      {{0, 0, 0}, {1, 0, 0}, 100, notRocks, false, "stern", 11.0f},
      {{16, 0, 0}, {-1, 0, 0}, 100, PhysicsWorld::kAllLayers, false, "bow", 3.0f},
      {{0, 0, 0}, {1, 0, 0}, 7.4f, PhysicsWorld::kAllLayers, false, nullptr, 0},
      {{0, 5, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, false, "wall", 19.5f},
      {{0, 0, 0}, {0, 1, 0}, 100, PhysicsWorld::kAllLayers, true, nullptr, 0},
      {{0, 0, 0}, {0, 0, 0}, 100, PhysicsWorld::kAllLayers, true, nullptr, 0},
      {{0, 0, 0}, {1, 0, 0}, 100, 0, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit, c.triggers);
    const std::string label = std::string("ray expecting ") + (c.expected ? c.expected : "nothing");
    ASSERT_EQ(found, c.expected != nullptr) << label;
    // A miss has a null expected name, which must not reach the comparison below.
    if (!found) continue;
    EXPECT_EQ(hit.collider->sceneObject().name(), c.expected) << label;
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << label;
    // Distance is a length, not a multiple of the direction: {2, 0, 0} still gives 3.5 for the
    // zone.
    const glm::vec3 dir = glm::normalize(c.direction);
    EXPECT_LT(glm::length(hit.point - (c.origin + dir * c.distance)), 3e-3f) << label;
    EXPECT_NEAR(glm::dot(hit.normal, -dir), 1.0f, 1e-3f) << label;
    EXPECT_EQ(hit.rigidbody, hit.collider == bow || hit.collider == stern ? boat : nullptr) << label;
  }
  // The facade reaches the current engine's world.
  RaycastHit hit;
  // With the trigger flag left at its default the nearer zone is skipped.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, rock);
}

TEST_F(QueryTest, RaycastSeesTheBodyWhereTheLastStepLeftIt) {
  boat->SetVelocity({-50, 0, 0});
  engine.Frame();  // one step: the boat moves 1 m towards the origin
  RaycastHit hit;
  // The mask drops the rock, which would otherwise be hit first at 7.5.
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100, ~(1u << 2), hit));
  EXPECT_EQ(hit.collider, stern);
  EXPECT_NEAR(hit.distance, 10.0f, 2e-3f);
}

// A sphere of radius 2.2 at x = 10 covers 7.8 to 12.2, just enough to reach the bow, which starts
// at 12.
TEST_F(QueryTest, OverlapsReturnEachTouchedColliderOnce) {
  EXPECT_EQ(Names(world.OverlapSphere({8, 0, 0}, 0.1f)), (std::vector<std::string>{"rock"}));
  // Covering the rock and both hull parts; the rock's layer left out in the second query.
  EXPECT_EQ(Names(world.OverlapSphere({10, 0, 0}, 2.2f)), (std::vector<std::string>{"rock", "stern", "bow"}));
  EXPECT_EQ(Names(world.OverlapSphere({10, 0, 0}, 2.2f, ~(1u << 2))), (std::vector<std::string>{"stern", "bow"}));
  EXPECT_EQ(Names(world.OverlapSphere({4, 0, 0}, 0.2f)), std::vector<std::string>{});
  EXPECT_EQ(Names(world.OverlapSphere({4, 0, 0}, 0.2f, PhysicsWorld::kAllLayers, true)), (std::vector<std::string>{"zone"}));
  EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 1.0f).empty());
  EXPECT_TRUE(world.OverlapSphere({8, 0, 0}, -1.0f).empty());

  // A thin box between rock and stern misses both unless turned to reach along x.
  const glm::vec3 half{0.1f, 0.1f, 1.9f};
  EXPECT_TRUE(world.OverlapBox({10, 0, 0}, half, glm::quat(1, 0, 0, 0)).empty());
  // The quarter turn about y lays the half extent of 1.9 along x, covering 8.1 to 11.9: into the
  // rock, which ends at 8.5, and the stern, which starts at 11, but short of the bow.
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  EXPECT_EQ(Names(world.OverlapBox({10, 0, 0}, half, turned)), (std::vector<std::string>{"rock", "stern"}));
  EXPECT_EQ(Names(Physics::OverlapBox({10, 0, 0}, half, turned, 1u << 2)), (std::vector<std::string>{"rock"}));
}

TEST(QueryWithoutWorld, FacadeFindsNothing) {
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 10, PhysicsWorld::kAllLayers, hit));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 10).empty());
}

}  // namespace
