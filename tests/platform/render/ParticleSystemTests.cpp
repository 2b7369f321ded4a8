/*
 * Steps particle systems through frames of a fixed length and checks counts, speeds and positions
 * against simple arithmetic. The fixture makes a burst with a known size, lifetime and speed; each
 * test then alters its settings before the first Frame() and reads the particles afterwards.
 * Playback control, writing particles back, looping, rate limits and random seeds are all seen
 * through the same particle list, so no image has to be drawn.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

namespace {

/// A still burst of `count` particles at time 0 that live `lifetime` seconds.
class ParticleFixture : public ::testing::Test {
 protected:
  ParticleSystem* MakeBurst(int count, float lifetime = 1.0f, float speed = 0.0f) {
    SceneObject* o = engine.CreateObject("fx");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = lifetime;
    ps->main.startSpeed = speed;
    ps->emission.rateOverTime = 0.0f;
    // The smallest and largest count are equal, which takes chance out of the number of particles.
    ps->emission.bursts = {ParticleBurst{0.0f, count, count, 1, 0.01f}};
    return ps;
  }
  // One frame is 0.02 s, so 10 frames are 0.2 s and 25 frames are 0.5 s throughout these tests.
  Engine engine{render_test::FixedDelta(0.02)};
};

}  // namespace

TEST_F(ParticleFixture, BurstIsReadableAndEmitsOnTheFirstFrame) {
  ParticleSystem* ps = MakeBurst(12);
  ps->emission.bursts.push_back(ParticleBurst{0.2f, 3, 5, 1, 0.01f});
  EXPECT_EQ(ps->emission.burstCount(), 2);
  EXPECT_EQ(ps->emission.GetBurst(0).maxCount, 12);
  EXPECT_THROW((void)ps->emission.GetBurst(2), std::out_of_range);

  EXPECT_TRUE(ps->isPlaying());  // played on awake
  EXPECT_EQ(ps->particleCount(), 0);
  engine.Frame();
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_TRUE(ps->isEmitting());
  for (int i = 0; i < 10; ++i) engine.Frame();  // past 0.2 s
  // The first 12 live for 1 s and are still there at 0.22 s, so the second burst of 3 to 5 makes
  // 15 to 17.
  EXPECT_GE(ps->particleCount(), 15);
  EXPECT_LE(ps->particleCount(), 17);
}

TEST_F(ParticleFixture, RunsOutAfterItsDurationAndLifetime) {
  ParticleSystem* ps = MakeBurst(4, 0.3f);
  ps->main.stopAction = ParticleStopAction::Destroy;
  // The system destroys its own object during a frame, leaving ps dangling. The Ref turns false
  // instead, so only it may be tested after the last loop.
  Ref<SceneObject> object(&ps->sceneObject());
  for (int i = 0; i < 10; ++i) engine.Frame();  // 0.2 s
  EXPECT_EQ(ps->particleCount(), 4);
  for (int i = 0; i < 15; ++i) engine.Frame();  // 0.5 s: duration over, particles dead
  EXPECT_FALSE(object) << "the stop action destroys the finished effect";
}

TEST_F(ParticleFixture, StopEmittingLetsLiveParticlesRunOut) {
  ParticleSystem* ps = MakeBurst(5, 0.2f);
  ps->main.loop = true;
  // A rate of 100 a second would add about two particles a frame, so a stop that failed to hold
  // would show in the very next count.
  ps->emission.rateOverTime = 100.0f;
  engine.Frame();
  const int before = ps->particleCount();
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isStopped()) << "live particles keep it alive";
  engine.Frame();
  EXPECT_EQ(ps->particleCount(), before) << "no new particles after the stop";
  // With the frame before it this makes 13 frames or 0.26 s after the stop, longer than the
  // lifetime of 0.2 s.
  for (int i = 0; i < 12; ++i) engine.Frame();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());

  ps->Play();
  engine.Frame();
  EXPECT_GT(ps->particleCount(), 0);
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, VelocityLimitOnAndOff) {
  struct Case {
    bool enabled;
    float dampen;
    float expectMax;
    float expectMin;
  };
  // All particles start at speed 10 with a limit of 2. Off, they keep 10; with full damping they
  // land on 2; with 0.1 they must have slowed below 9.5 within two frames without dropping under
  // the limit.
  for (const Case c : {Case{false, 1.0f, 10.01f, 9.99f}, Case{true, 1.0f, 2.001f, 1.999f}, Case{true, 0.1f, 9.5f, 2.0f}}) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " dampen " << c.dampen);
    ParticleSystem* ps = MakeBurst(8, 5.0f, 10.0f);
    ps->limitVelocityOverLifetime.enabled = c.enabled;
    ps->limitVelocityOverLifetime.limit = 2.0f;
    ps->limitVelocityOverLifetime.dampen = c.dampen;
    engine.Frame();
    engine.Frame();
    for (const Particle& p : ps->particles()) {
      EXPECT_LE(glm::length(p.velocity), c.expectMax);
      EXPECT_GE(glm::length(p.velocity), c.expectMin);
    }
    engine.DestroyImmediate(&ps->sceneObject());
  }
}

TEST_F(ParticleFixture, SetParticlesChangesLiveParticles) {
  ParticleSystem* ps = MakeBurst(3, 5.0f, 0.0f);
  engine.Frame();
  // The buffer has room for as many particles as the system may hold, and n says how many entries
  // were filled. Only those are written back below, or the unused rest would be passed in as
  // particles too.
  std::vector<Particle> buffer(static_cast<size_t>(ps->main.maxParticles));
  const int n = ps->GetParticles(buffer);
  ASSERT_EQ(n, 3);
  buffer[1].position = {4, 5, 6};
  buffer[1].velocity = {1, 0, 0};
  buffer[2].startSize = 0.0f;
  ps->SetParticles(std::span<const Particle>(buffer.data(), static_cast<size_t>(n)));
  EXPECT_EQ(ps->particles()[1].position, glm::vec3(4, 5, 6));
  engine.Frame();
  // One frame at a speed of 1 adds 0.02 to the written x of 4.
  EXPECT_NEAR(ps->particles()[1].position.x, 4.02f, 1e-5f) << "a written particle moves on from where it was put";
  EXPECT_EQ(ps->particleCount(), 3);

  // A particle of size 0 lives on but is not drawn.
  SceneObject* camObj = engine.CreateObject("cam");
  camObj->transform().localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<Camera>();
  std::vector<DrawItem> draws;
  ps->CollectDraws(*cam, draws);
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_NE(draws[0].instances, nullptr);
  // The whole system is one draw item with an instance per visible particle: three are alive, but
  // the one of size 0 is left out.
  EXPECT_EQ(draws[0].instances->size(), 2u);
}

TEST_F(ParticleFixture, LoopingRepeatsBurstsAndRateFollowsTime) {
  ParticleSystem* ps = MakeBurst(2, 10.0f);
  ps->main.loop = true;
  ps->main.duration = 0.1f;
  for (int i = 0; i < 25; ++i) engine.Frame();  // 0.5 s: five cycles
  // Five cycles of two particles make 10, as a lifetime of 10 s lets none of them die in between.
  EXPECT_EQ(ps->particleCount(), 10);

  ParticleSystem* rate = MakeBurst(0, 10.0f);
  rate->emission.bursts.clear();
  rate->emission.rateOverTime = 50.0f;
  rate->main.loop = true;
  rate->main.maxParticles = 30;
  for (int i = 0; i < 25; ++i) engine.Frame();
  EXPECT_EQ(rate->particleCount(), 25) << "50 a second for 0.5 s";
  // By rate alone there would now be 50 particles, and none has died, so the limit of 30 is what
  // holds the count.
  for (int i = 0; i < 25; ++i) engine.Frame();
  EXPECT_EQ(rate->particleCount(), 30) << "capped at maxParticles";
}

TEST_F(ParticleFixture, DeactivatingClearsAndReactivatingPlaysAgain) {
  ParticleSystem* ps = MakeBurst(6, 10.0f);
  engine.Frame();
  ps->sceneObject().SetActive(false);
  // No frame has run since the object was switched off, so clearing must happen at once and not on
  // the next update.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->sceneObject().SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  engine.Frame();
  EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(ParticleFixture, SameSeedPlaysTheSameWay) {
  auto run = [&](uint32_t seed) {
    ParticleSystem* ps = MakeBurst(20, 1.0f, 3.0f);
    ps->randomSeed = seed;
    ps->shape.shapeType = ParticleShape::Sphere;
    ps->main.startSize = MinMaxFloat(0.5f, 1.5f);
    // The system has been playing since it was created, before the seed was set. Clearing and
    // playing again starts it afresh with the new seed.
    ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
    ps->Play();
    for (int i = 0; i < 3; ++i) engine.Frame();
    std::vector<glm::vec3> out;
    // Adding the size to each coordinate folds it into the compared vector, so a difference in
    // position or in random size can show up.
    for (const auto& p : ps->particles()) out.push_back(p.position + glm::vec3(p.startSize));
    // Each run leaves an empty scene for the next one, so the comparisons are between runs that
    // start alike.
    engine.DestroyImmediate(&ps->sceneObject());
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}
