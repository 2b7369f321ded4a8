#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

struct EnterLog : Component {
  std::vector<std::string> others;
  std::vector<double> times;
  void OnCollisionEnter(const Collision& c) override {
    others.push_back(c.collider->sceneObject().name());
    times.push_back(sceneObject().engine().time());
  }
  [[nodiscard]] int Count(const std::string& name) const {
    return static_cast<int>(std::count(others.begin(), others.end(), name));
  }
};

class TuningTest : public ::testing::Test {
 protected:
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  PhysicsWorld world{engine};

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
  BoxCollider* StaticBox(const std::string& name, glm::vec3 pos, glm::vec3 size) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition = pos;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  BoxCollider* Ground() { return StaticBox("ground", {0, -0.5f, 0}, {100, 1, 100}); }
  Rigidbody* Body(const std::string& name, glm::vec3 pos, bool sphere = false, float mass = 1) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition = pos;
    if (sphere)
      o->AddComponent<SphereCollider>();
    else
      o->AddComponent<BoxCollider>();
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  static Collider& ColliderOf(Rigidbody* rb) { return *rb->sceneObject().GetComponent<Collider>(); }
};

TEST_F(TuningTest, BouncinessCombinesByTheStrongerMode) {
  struct Case {
    float ball, ground;
    PhysicsCombine mode;
    float rebound;  // fraction of the impact speed the ball leaves with
  };
  const Case cases[] = {
      {0.0f, 0.0f, PhysicsCombine::Average, 0.0f},  {0.8f, 0.0f, PhysicsCombine::Average, 0.4f},
      {0.8f, 0.0f, PhysicsCombine::Maximum, 0.8f},  {0.8f, 0.5f, PhysicsCombine::Multiply, 0.4f},
      {0.8f, 0.5f, PhysicsCombine::Minimum, 0.5f},  {1.5f, 1.0f, PhysicsCombine::Average, 1.0f},  // clamped to 1
  };
  for (const Case& c : cases) {
    BoxCollider* ground = Ground();
    ground->material.bounciness = c.ground;
    Rigidbody* ball = Body("ball", {0, 3.5f, 0}, true);
    ColliderOf(ball).material = {.bounciness = c.ball, .bounceCombine = c.mode};
    float impact = 0, rebound = 0;
    for (int i = 0; i < 60; ++i) {
      impact = std::min(impact, ball->velocity().y);
      engine.Frame();
      rebound = std::max(rebound, ball->velocity().y);
    }
    EXPECT_NEAR(rebound / -impact, c.rebound, 0.06f) << "ball " << c.ball << " ground " << c.ground << " mode " << static_cast<int>(c.mode);
    engine.DestroyImmediate(&ball->sceneObject());
    engine.DestroyImmediate(&ground->sceneObject());
  }
}

TEST_F(TuningTest, FrictionSetsHowFarASlidingBoxGoes) {
  struct Case {
    float box, ground;
    PhysicsCombine mode;
    float mu;  // the combined coefficient
  };
  const Case cases[] = {
      {0.5f, 0.5f, PhysicsCombine::Average, 0.5f},
      {0.2f, 0.6f, PhysicsCombine::Average, 0.4f},
      {0.2f, 0.6f, PhysicsCombine::Maximum, 0.6f},
      {0.5f, 0.4f, PhysicsCombine::Multiply, 0.2f},
  };
  for (const Case& c : cases) {
    BoxCollider* ground = Ground();
    ground->material.friction = c.ground;
    Rigidbody* box = Body("box", {0, 0.5f, 0});
    ColliderOf(box).material = {.friction = c.box, .frictionCombine = c.mode};
    box->SetFreezeRotation(true);
    Frames(5);
    box->SetVelocity({4, 0, 0});
    Frames(150);
    const float expected = 4 * 4 / (2 * c.mu * 9.81f);
    EXPECT_NEAR(box->position().x, expected, expected * 0.1f) << "mu " << c.mu;
    engine.DestroyImmediate(&box->sceneObject());
    engine.DestroyImmediate(&ground->sceneObject());
  }
  // No friction at all: the box keeps its speed.
  BoxCollider* ice = Ground();
  ice->material.friction = 0;
  Rigidbody* box = Body("box", {0, 0.5f, 0});
  ColliderOf(box).material.friction = 0;
  box->SetFreezeRotation(true);
  Frames(5);
  box->SetVelocity({4, 0, 0});
  Frames(50);
  EXPECT_NEAR(box->velocity().x, 4.0f, 0.01f);
}

TEST_F(TuningTest, LayerMatrixLetsLayersPassThroughEachOther) {
  Ground();
  Rigidbody* ghost = Body("ghost", {0, 2, 0});
  Rigidbody* solid = Body("solid", {3, 2, 0});
  ColliderOf(ghost).layer = 3;
  world.SetLayerCollision(0, 3, false);
  EXPECT_FALSE(world.GetLayerCollision(3, 0));
  EXPECT_TRUE(world.GetLayerCollision(3, 3));
  Frames(60);
  EXPECT_LT(ghost->position().y, -2.0f);
  EXPECT_NEAR(solid->position().y, 0.5f, 0.03f);

  // Moving the resting body to the ghost's layer at run time drops it through.
  ColliderOf(solid).layer = 3;
  Frames(60);
  EXPECT_LT(solid->position().y, -2.0f);

  // Allowing the pair again: a body dropped on the ground rests again.
  world.SetLayerCollision(3, 0, true);
  ghost->SetPosition({0, 2, 0});
  ghost->SetVelocity({0, 0, 0});
  Frames(60);
  EXPECT_NEAR(ghost->position().y, 0.5f, 0.03f);

  EXPECT_THROW(world.SetLayerCollision(32, 0, false), std::out_of_range);
  EXPECT_THROW(world.SetLayerCollision(0, -1, false), std::out_of_range);
}

TEST_F(TuningTest, LayersOfAChildColliderCountForThatChildOnly) {
  Ground();
  // A body of two feet side by side; the left one is on a layer that misses the ground.
  SceneObject* boat = engine.CreateObject("boat");
  boat->transform().localPosition = {0, 2, 0};
  Rigidbody* rb = boat->AddComponent<Rigidbody>();
  rb->SetFreezeRotation(true);
  for (float x : {-1.0f, 1.0f}) {
    SceneObject* foot = engine.CreateObject(x < 0 ? "left" : "right", boat);
    foot->transform().localPosition = {x, 0, 0};
    auto* box = foot->AddComponent<BoxCollider>();
    box->size = {1, x < 0 ? 3.0f : 1.0f, 1};  // the left foot reaches lower
    box->layer = x < 0 ? 5 : 0;
  }
  world.SetLayerCollision(5, 0, false);
  Frames(80);
  // Resting on the right foot (half height 0.5), the left one sunk into the ground.
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
}

TEST_F(TuningTest, IgnoredPairsPassThroughAndMeetAgainWhenAllowed) {
  BoxCollider* ground = Ground();
  Rigidbody* a = Body("a", {0, 0.5f, 0});
  Rigidbody* b = Body("b", {3, 0.5f, 0});
  Frames(20);
  world.IgnoreCollision(ColliderOf(a), *ground);
  EXPECT_TRUE(world.IsCollisionIgnored(*ground, ColliderOf(a)));
  EXPECT_FALSE(world.IsCollisionIgnored(*ground, ColliderOf(b)));
  Frames(40);
  EXPECT_LT(a->position().y, -2.0f) << "a resting body falls as soon as the pair is ignored";
  EXPECT_NEAR(b->position().y, 0.5f, 0.03f);

  world.IgnoreCollision(ColliderOf(a), *ground, false);
  a->SetPosition({0, 2, 0});
  a->SetVelocity({0, 0, 0});
  Frames(60);
  EXPECT_NEAR(a->position().y, 0.5f, 0.03f);

  // Forgotten once a collider leaves the simulation.
  world.IgnoreCollision(ColliderOf(b), *ground);
  ColliderOf(b).SetEnabled(false);
  ColliderOf(b).SetEnabled(true);
  EXPECT_FALSE(world.IsCollisionIgnored(ColliderOf(b), *ground));

  // A collider out of the simulation cannot be paired: a warning, no change.
  int warnings = 0;
  auto token = Log::messageReceived().Subscribe([&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Warning) ++warnings;
  });
  Log::SetConsoleEnabled(false);
  ColliderOf(b).SetEnabled(false);
  world.IgnoreCollision(ColliderOf(b), *ground);
  Log::SetConsoleEnabled(true);
  Log::messageReceived().Unsubscribe(token);
  EXPECT_EQ(warnings, 1);
}

// Shoves its body back towards -x right after each hit, as a tug shoving a ship onto a rock.
struct ShoveBack : Component {
  Rigidbody* rb = nullptr;
  bool shove = false;
  void OnCollisionEnter(const Collision&) override { shove = true; }
  void FixedUpdate() override {
    if (!shove || rb->velocity().x < 0) return;
    shove = false;
    rb->SetVelocity({-5, 0, 0});
  }
};

TEST_F(TuningTest, BounceBackOntoTheSameColliderIsANewHit) {
  world.SetGravity({0, 0, 0});
  BoxCollider* rock = StaticBox("rock", {-2, 0, 0}, {1, 1, 1});
  rock->material.bounciness = 1;
  Rigidbody* ship = Body("ship", {0, 0, 0}, true);
  ColliderOf(ship).material = {.bounciness = 1, .bounceCombine = PhysicsCombine::Maximum};
  auto* log = ship->sceneObject().AddComponent<EnterLog>();
  ship->sceneObject().AddComponent<ShoveBack>()->rb = ship;
  ship->SetVelocity({-5, 0, 0});
  Frames(30);
  ASSERT_GE(log->Count("rock"), 2);
  EXPECT_LE(log->times[1] - log->times[0], 0.06 + 1e-9) << "the second hit comes within 60 ms";
}

TEST_F(TuningTest, RestingAndPushedContactsEnterOnce) {
  StaticBox("base", {0, -0.5f, 0}, {40, 1, 4});
  Rigidbody* box = Body("box", {0, 0.5f, 0});
  auto* boxLog = box->sceneObject().AddComponent<EnterLog>();
  Rigidbody* pusher = Body("pusher", {-1.2f, 0.5f, 0});
  pusher->SetKinematic(true);
  Frames(10);
  // Pushed along at 2 m/s for two seconds, then shoved by a force for another one.
  for (int i = 0; i < 100; ++i) {
    pusher->transform().localPosition.x += 0.04f;
    engine.Frame();
  }
  EXPECT_GT(box->position().x, 3.0f);
  for (int i = 0; i < 50; ++i) {
    box->AddForce({12, 0, 0});
    engine.Frame();
  }
  EXPECT_EQ(boxLog->Count("base"), 1);
  EXPECT_EQ(boxLog->Count("pusher"), 1);

  // A ball bouncing until it rests: each bounce that really leaves the ground is a hit, the
  // settling is not.
  Rigidbody* ball = Body("ball", {5, 2, 0}, true);
  ColliderOf(ball).material = {.bounciness = 0.6f, .bounceCombine = PhysicsCombine::Maximum};
  auto* ballLog = ball->sceneObject().AddComponent<EnterLog>();
  Frames(300);
  EXPECT_GE(ballLog->Count("base"), 3);
  EXPECT_LE(ballLog->Count("base"), 8);
  const int settled = ballLog->Count("base");
  Frames(100);
  EXPECT_EQ(ballLog->Count("base"), settled);
}

}  // namespace

namespace {

// Seen from above, as on water: no gravity, a bank of several wall pieces along z at x < 0.
class SlideTest : public TuningTest {
 protected:
  SlideTest() {
    world.SetGravity({0, 0, 0});
    for (int i = 0; i < 6; ++i) StaticBox("bank" + std::to_string(i), {-0.5f, 0, -5.0f + 5.0f * static_cast<float>(i)}, {1, 2, 5});
  }
};

TEST_F(SlideTest, BoxShovedAtAnAngleIntoTheBankSlidesAlongIt) {
  // A dynamic tug behind the ship, driven 30 degrees into the bank.
  Rigidbody* ship = Body("ship", {0.75f, 0, 0}, false, 4);
  ship->sceneObject().GetComponent<BoxCollider>()->size = {1.5f, 1, 3};
  Rigidbody* tug = Body("tug", {0.75f, 0, -2.1f}, true, 1);
  const glm::vec3 drive = 20.0f * glm::normalize(glm::vec3(-0.5f, 0, 0.866f));
  for (int i = 0; i < 100; ++i) {
    tug->AddForce(drive);
    engine.Frame();
  }
  // Frictionless the pair would cover 0.5 * (17.3 / 5) * 2^2 = 6.9 m; friction of 0.5 at the bank
  // leaves about 4.9 m. Across the joints between bank pieces it must not catch.
  EXPECT_GT(ship->position().z, 4.0f);
  EXPECT_GT(ship->velocity().z, 3.0f);
  // It turns a little off the bank as the bank's friction holds its side back, but stays out of it.
  EXPECT_GT(ship->position().x, 0.7f);
  EXPECT_LT(ship->position().x, 1.3f);
  EXPECT_GT(tug->position().x, 0.45f);
}

TEST_F(SlideTest, KinematicPusherDrivesABoxAlongTheBank) {
  // The pusher's face is turned so that it shoves the box into the bank as well as along it.
  Rigidbody* box = Body("box", {0.5f, 0, 0});
  box->SetDrag(2);  // water holds it back, so the pusher keeps shoving
  Rigidbody* pusher = Body("pusher", {1.0f, 0, -1.2f});
  pusher->SetKinematic(true);
  pusher->transform().localRotation = glm::angleAxis(glm::radians(-30.0f), glm::vec3(0, 1, 0));
  for (int i = 0; i < 100; ++i) {
    pusher->transform().localPosition.z += 0.04f;
    engine.Frame();
  }
  // Pusher at z = 2.8 after two seconds at 2 m/s: the box keeps just ahead of it along the bank.
  EXPECT_GT(box->position().z, 3.2f);
  EXPECT_LT(box->position().z, 4.0f);
  EXPECT_GT(box->position().x, 0.4f);
  EXPECT_LT(box->position().x, 1.0f);
}

}  // namespace
