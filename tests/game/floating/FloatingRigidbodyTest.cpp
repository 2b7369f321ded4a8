#include <cmath>

#include "game/floating/FloatingForwardRotator.h"
#include "game/floating/FloatingMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "platform/core/Log.h"
#include "tests/game/water/WaterFixture.h"

namespace Keelhart {
namespace {

using platform::Rigidbody;

class FloatingTest : public testing::WaterFixture {
 protected:
  // A 2 x 1 x 3 box with a floating component, origin at `pos`.
  FloatingRigidbody* Boat(glm::vec3 pos, float mass = 1, float drag = 0) {
    platform::SceneObject* o = engine.CreateObject("boat");
    o->transform().localPosition = pos;
    o->AddComponent<platform::BoxCollider>()->size = {2, 1, 3};
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetDrag(drag);
    auto* f = o->AddComponent<FloatingRigidbody>();
    f->riverWater = river;
    return f;
  }
  Rigidbody& Body(FloatingRigidbody* f) { return *f->rigidbody; }
  static constexpr float kG = 9.81f;
  static constexpr float kDt = 0.02f;
};

TEST_F(FloatingTest, SettlesWhereBuoyancyBalancesGravity) {
  struct Case {
    float tension, threshold, mass;
  };
  for (const Case c : {Case{10, 0.1f, 1}, Case{20, 0.05f, 50}}) {
    StraightRiver();
    Calm();
    Config(c.tension, c.threshold);
    FloatingRigidbody* f = Boat({0, 1, 50}, c.mass, 2);
    Frames(400);
    EXPECT_NEAR(f->heightDelta, 4 / c.tension, 0.01f) << "tension " << c.tension;
    EXPECT_TRUE(f->underWater);
    EXPECT_NEAR(Body(f).velocity().y, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(f->WaterHeight(), 0.0f);
    EXPECT_EQ(f->waterPoint, glm::vec3(0, 0, 50) * glm::vec3(1, 0, 1) + glm::vec3(f->transform().position().x, 0, 0));
    for (platform::SceneObject* o : engine.roots()) engine.DestroyImmediate(o);
  }
}

TEST_F(FloatingTest, DepthExactlyAtTheThresholdGivesNoBuoyancy) {
  StraightRiver();
  Calm();
  Config(10, 0.25f);
  // The measuring point 0.5 below the origin sits exactly 0.25 under the calm surface.
  FloatingRigidbody* atThreshold = Boat({0, 0.25f, 50});
  atThreshold->bottomOffset = -0.5f;
  FloatingRigidbody* deeper = Boat({10, 0.2f, 50});
  deeper->bottomOffset = -0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(atThreshold->heightDelta, 0.25f);
  EXPECT_FALSE(atThreshold->underWater);
  EXPECT_NEAR(Body(atThreshold).velocity().y, -kG * kDt, 1e-5f);
  EXPECT_TRUE(deeper->underWater);
  EXPECT_NEAR(Body(deeper).velocity().y, (-kG + kG * 10 * 0.3f * 0.25f) * kDt, 1e-4f);
}

TEST_F(FloatingTest, PausedBodyEasesTowardsTheWaterPointByHalfTheFrameTime) {
  StraightRiver();
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({3, 2, 50});
  f->SetPhysics(false);
  ASSERT_TRUE(Body(f).isKinematic());
  for (int i = 0; i < 5; ++i) {
    const glm::vec3 before = f->transform().position();
    engine.Frame();
    // The wave keeps moving; the point it eased to is the one sampled in this frame.
    const glm::vec3 expected = before + (f->waterPoint - before) * (kDt * 0.5f);
    EXPECT_NEAR(f->transform().position().y, expected.y, 1e-5f);
    EXPECT_FLOAT_EQ(f->transform().position().x, 3.0f);
    EXPECT_FLOAT_EQ(f->transform().position().z, 50.0f);
  }
  // Paused, the body still tilts with the waves: its up moves towards the water normal.
  EXPECT_GT(glm::length(f->normal - glm::vec3(0, 1, 0)), 0.0f);
  EXPECT_LT(glm::length(f->transform().up() - glm::normalize(f->normal)), 1e-4f);
}

TEST_F(FloatingTest, SinkingFreezesTheHeadingAndLiftsAtSixTenthsOfGravity) {
  StraightRiver();
  Calm();
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({0, 5, 50});  // well out of the water
  Frames(2);
  f->Sink();
  f->SetDesiredForward({1, 0, 0}, 3);
  const glm::quat heading = f->transform().rotation();
  const glm::vec3 forward = f->forwardVector;
  const float v0 = Body(f).velocity().y;
  Frames(10);
  EXPECT_NEAR(Body(f).velocity().y - v0, 10 * (-kG + 0.6f * kG) * kDt, 1e-4f);
  EXPECT_EQ(f->forwardVector, forward);
  EXPECT_NEAR(std::abs(glm::dot(f->transform().rotation(), heading)), 1.0f, 1e-6f);
  EXPECT_TRUE(f->sinking);
}

TEST_F(FloatingTest, MoverPushesUpToTheSpeedCapButAlwaysAsksForTheHeading) {
  StraightRiver();
  world.SetGravity({0, 0, 0});
  struct Case {
    glm::vec3 velocity, direction;
    float expectedPush;  // along the direction's axis
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 5 * kDt},
      {{0, 0, 4.9f}, {0, 0, 1}, 5 * kDt},
      {{0, 0, 5}, {0, 0, 1}, 0},         // at the cap: no push
      {{0, 0, 8}, {0, 0, 1}, 0},
      {{0, 0, -8}, {0, 0, 1}, 5 * kDt},  // drifting backwards: pushed whatever its speed
      {{8, 0, 0}, {0, 0, 1}, 5 * kDt},   // fast sideways is no speed along the direction
      {{0, 0, 0}, {0, 0, 2}, 10 * kDt},  // the direction's length scales the push
  };
  FloatingRigidbody* f = Boat({0, 0, 50});
  auto* mover = f->sceneObject().AddComponent<FloatingMover>();
  Frames(1);
  for (const Case& c : cases) {
    Body(f).SetVelocity(c.velocity);
    mover->Move(c.direction);
    EXPECT_NEAR(Body(f).velocity().z - c.velocity.z, c.expectedPush, 1e-5f) << c.velocity.z << " " << c.direction.z;
    EXPECT_EQ(f->desiredForward, c.direction);
    EXPECT_EQ(f->RotationSpeed, 3.0f);
  }
  // Too fast to push, it still turns towards the direction.
  f->forwardVector = {1, 0, 0};
  Body(f).SetVelocity({10, 0, 0});
  mover->Move({10, 0, 0});
  mover->Move({0, 0, 1});
  const glm::vec3 before = f->forwardVector;
  Frames(5);
  EXPECT_LT(glm::length(f->forwardVector - glm::vec3(0, 0, 1)), glm::length(before - glm::vec3(0, 0, 1)));

  mover->Stop();
  EXPECT_EQ(f->RotationSpeed, 1.0f);
  EXPECT_LT(glm::length(f->desiredForward - f->transform().forward()), 1e-6f);
}

TEST_F(FloatingTest, TiltTargetIsTheSumOfTheBodysAndItsOriginsNormals) {
  StraightRiver();
  river->wavesSpeed = 0;  // a fixed wave, so that the expected normals stay valid through the frame
  river->amplitudeX = 3;
  river->frequenceY = 2;
  Config(10, 0.1f);
  for (int origins : {0, 3}) {
    FloatingRigidbody* f = Boat({2, 0, 40.0f + 20 * static_cast<float>(origins)});
    f->SetPhysics(false);
    f->normalsSpeed = 1e6f;  // reach the target in one frame
    for (int i = 0; i < origins; ++i) {
      platform::SceneObject* o = engine.CreateObject("origin", &f->sceneObject());
      o->transform().localPosition = {static_cast<float>(i) - 1, 0, static_cast<float>(i) * 2 - 2};
      f->floatingOrigins.emplace_back(o);
    }
    const glm::vec3 p = f->transform().position();
    glm::vec3 expected = river->GetWaterNormal(p + glm::vec3(0, f->bottomOffset, 0));
    for (auto& o : f->floatingOrigins) expected += river->GetWaterNormal(o->transform().position());
    engine.Frame();
    EXPECT_LT(glm::length(f->normal - expected), 1e-5f) << origins << " origins";
    EXPECT_NEAR(glm::length(f->normal), origins == 0 ? glm::length(f->waterNormal) : glm::length(expected), 1e-5f);
  }
}

TEST_F(FloatingTest, WithoutARiverItTurnsAndStaysUprightButDoesNotFloat) {
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({0, 0, 0});
  f->riverWater = nullptr;
  f->SetDesiredForward({1, 0, 0}, 2);
  Frames(25);
  EXPECT_EQ(f->normal, glm::vec3(0, 1, 0));
  EXPECT_FALSE(f->underWater);
  EXPECT_LT(Body(f).velocity().y, -4.0f);  // falling freely
  EXPECT_GT(f->forwardVector.x, 0.5f);
  EXPECT_NEAR(f->transform().up().y, 1.0f, 1e-5f);
}

TEST_F(FloatingTest, RiverWithoutASplineSkipsWaterWork) {
  river = engine.CreateObject("river")->AddComponent<RiverWater>();  // no positioner in the scene
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({0, -1, 0});
  FloatingRigidbody* paused = Boat({5, 3, 0});
  paused->SetPhysics(false);
  Frames(10);
  EXPECT_FALSE(f->underWater);
  EXPECT_EQ(f->waterNormal, glm::vec3(0, 1, 0));
  // With no sample there is no surface point to drift onto.
  EXPECT_EQ(paused->transform().position(), glm::vec3(5, 3, 0));
}

TEST_F(FloatingTest, DisablingMakesTheBodyKinematicAndSetPhysicsSwitchesBack) {
  StraightRiver();
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({0, 0, 50});
  f->SetEnabled(false);
  EXPECT_TRUE(Body(f).isKinematic());
  f->SetEnabled(true);
  f->SetPhysics(true);
  EXPECT_FALSE(Body(f).isKinematic());
}

TEST_F(FloatingTest, ForwardRotatorKeepsTheHeadingTheBodyHas) {
  StraightRiver();
  Calm();
  Config(10, 0.1f);
  FloatingRigidbody* f = Boat({0, 0.2f, 50});
  f->sceneObject().AddComponent<FloatingForwardRotator>();
  Frames(5);
  // A collision turns the body; the rotator keeps the new heading instead of turning back.
  f->transform().localRotation = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
  f->forwardVector = f->transform().forward();
  f->SetDesiredForward({0, 0, 1}, 5);
  Frames(2);  // the request made before the rotator's next step still turns the body once
  const float kept = f->transform().forward().x;
  EXPECT_GT(kept, 0.3f);
  Frames(20);
  EXPECT_EQ(f->RotationSpeed, 1.0f);
  EXPECT_LT(glm::length(f->desiredForward - f->transform().forward()), 1e-3f);
  EXPECT_NEAR(f->transform().forward().x, kept, 1e-3f);
}

}  // namespace
}  // namespace Keelhart
