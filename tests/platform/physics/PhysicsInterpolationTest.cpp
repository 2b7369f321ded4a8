#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

// 60 frames a second over 50 physics steps a second, no gravity: a body cruising along x.
class InterpolationTest : public ::testing::Test {
 protected:
  Engine engine{EngineDef{.fixedFrameDelta = 1.0 / 60.0}};
  PhysicsWorld world{engine};
  InterpolationTest() { world.SetGravity({0, 0, 0}); }

  Rigidbody* Cruiser(const char* name, float speed, float y = 0) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition.y = y;
    o->AddComponent<SphereCollider>();
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetVelocity({speed, 0, 0});
    return rb;
  }
};

// What game code sees in its frame and physics steps.
struct Watcher : Component {
  Rigidbody* rb = nullptr;
  std::vector<float> seenInUpdate;
  int fixedMismatches = 0;
  void Update() override { seenInUpdate.push_back(transform().position().x); }
  void FixedUpdate() override {
    if (transform().position() != rb->position()) ++fixedMismatches;
  }
};

TEST_F(InterpolationTest, BodyMovesEveryFrameAndFixedStepsSeeThePhysicsState) {
  Rigidbody* smooth = Cruiser("smooth", 3);
  Rigidbody* raw = Cruiser("raw", 3, 5);
  raw->SetInterpolation(false);
  auto* watcher = smooth->sceneObject().AddComponent<Watcher>();
  watcher->rb = smooth;
  auto* rawWatcher = raw->sceneObject().AddComponent<Watcher>();
  rawWatcher->rb = raw;
  engine.Frame();  // components start

  for (int i = 0; i < 120; ++i) engine.Frame();
  ASSERT_GE(watcher->seenInUpdate.size(), 120u);
  int rawStills = 0;
  // From the second step on, when there are two states to draw between.
  for (size_t i = 2; i < watcher->seenInUpdate.size(); ++i) {
    const float step = watcher->seenInUpdate[i] - watcher->seenInUpdate[i - 1];
    // 3 m/s at 60 frames: 0.05 a frame, every frame.
    EXPECT_NEAR(step, 3.0f / 60.0f, 1e-4f) << "frame " << i;
    if (rawWatcher->seenInUpdate[i] == rawWatcher->seenInUpdate[i - 1]) ++rawStills;
  }
  EXPECT_GE(rawStills, 18) << "without interpolation every sixth frame stands still";
  EXPECT_EQ(watcher->fixedMismatches, 0);
  EXPECT_EQ(rawWatcher->fixedMismatches, 0);

  // The physics state runs ahead of the drawn one by less than a step and is the same for both.
  EXPECT_EQ(smooth->position().x, raw->position().x);
  EXPECT_EQ(smooth->velocity(), glm::vec3(3, 0, 0));
  const float lead = smooth->position().x - smooth->transform().position().x;
  EXPECT_GE(lead, 0.0f);
  EXPECT_LE(lead, 3.0f * 0.02f + 1e-4f);
  EXPECT_GE(engine.fixedStepFraction(), 0.0f);
  EXPECT_LT(engine.fixedStepFraction(), 1.0f);

  // Turning interpolation off puts the transform at the physics state at once.
  smooth->SetInterpolation(false);
  EXPECT_EQ(smooth->transform().position(), smooth->position());
}

TEST_F(InterpolationTest, RotationIsInterpolatedToo) {
  Rigidbody* spinner = Cruiser("spinner", 0);
  spinner->SetAngularDrag(0);
  spinner->SetAngularVelocity({0, 3, 0});
  std::vector<float> angles;
  for (int i = 0; i < 60; ++i) {
    engine.Frame();
    angles.push_back(glm::angle(spinner->transform().rotation()));
  }
  for (size_t i = 2; i < angles.size(); ++i)
    if (angles[i] < 3.0f) {
      EXPECT_NEAR(angles[i] - angles[i - 1], 3.0f / 60.0f, 2e-3f) << "frame " << i;
    }
}

// A component that teleports its body in Update at a chosen frame.
struct Teleporter : Component {
  Rigidbody* rb = nullptr;
  int frame = 0, atFrame = 10;
  bool throughTransform = false;
  void Update() override {
    if (++frame != atFrame) return;
    if (throughTransform)
      transform().localPosition = {100, 0, 0};
    else
      rb->SetPosition({100, 0, 0});
  }
};

TEST_F(InterpolationTest, TeleportsShowAtOnceWithoutGliding) {
  for (bool throughTransform : {false, true}) {
    Rigidbody* rb = Cruiser("jumper", 3);
    auto* t = rb->sceneObject().AddComponent<Teleporter>();
    t->rb = rb;
    t->throughTransform = throughTransform;
    std::vector<float> xs;
    for (int i = 0; i < 20; ++i) {
      engine.Frame();
      xs.push_back(rb->transform().position().x);
    }
    // Until the jump near 0, then at 100 and onwards: never anywhere in between.
    bool jumped = false;
    for (size_t i = 0; i < xs.size(); ++i) {
      if (xs[i] >= 100) jumped = true;
      if (jumped) {
        EXPECT_GE(xs[i], 100.0f) << "frame " << i << (throughTransform ? " (transform)" : " (SetPosition)");
        EXPECT_LT(xs[i], 100.0f + 3 * 0.02f * 10) << "frame " << i;
      } else {
        EXPECT_LT(xs[i], 2.0f) << "frame " << i;
      }
    }
    EXPECT_TRUE(jumped);
    EXPECT_NEAR(rb->position().x, rb->transform().position().x, 3 * 0.02f + 1e-4f);
    engine.DestroyImmediate(&rb->sceneObject());
  }
}

TEST_F(InterpolationTest, KinematicBodiesFollowTheirTransform) {
  Rigidbody* rb = Cruiser("kin", 0);
  rb->SetKinematic(true);
  for (int i = 0; i < 12; ++i) {
    rb->transform().localPosition.x += 0.05f;
    engine.Frame();
    EXPECT_FLOAT_EQ(rb->transform().position().x, 0.05f * static_cast<float>(i + 1));
  }
}

// Drives its kinematic body along x at 3 m/s in the physics step, as a mover would.
struct Driver : Component {
  Rigidbody* rb = nullptr;
  std::vector<float> seenInUpdate;
  void FixedUpdate() override { rb->MovePosition(rb->position() + glm::vec3(3 * 0.02f, 0, 0)); }
  void Update() override { seenInUpdate.push_back(transform().position().x); }
};

TEST_F(InterpolationTest, KinematicBodyMovedInTheStepIsDrawnSmoothlyAndPushes) {
  Rigidbody* tug = Cruiser("tug", 0);
  tug->SetKinematic(true);
  auto* driver = tug->sceneObject().AddComponent<Driver>();
  driver->rb = tug;
  Rigidbody* ship = Cruiser("ship", 0);
  ship->SetPosition({1.5f, 0, 0});
  for (int i = 0; i < 90; ++i) engine.Frame();
  for (size_t i = 3; i < driver->seenInUpdate.size(); ++i)
    EXPECT_NEAR(driver->seenInUpdate[i] - driver->seenInUpdate[i - 1], 3.0f / 60.0f, 1e-4f) << "frame " << i;
  EXPECT_NEAR(tug->velocity().x, 3.0f, 1e-3f);
  EXPECT_GT(ship->position().x, tug->position().x + 0.9f) << "pushed ahead";

  // Moved through its transform, it follows the transform again.
  driver->SetEnabled(false);
  engine.Frame();
  tug->transform().localPosition = {-20, 0, 0};
  for (int i = 0; i < 3; ++i) {
    engine.Frame();
    EXPECT_EQ(tug->transform().position(), glm::vec3(-20, 0, 0));
  }
  EXPECT_EQ(tug->position(), glm::vec3(-20, 0, 0));
}

}  // namespace
