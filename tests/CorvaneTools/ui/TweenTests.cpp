#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CorvaneTools/ui/TweenInTime.h"
#include "platform/core/Engine.h"
#include "platform/ui/UIImage.h"

namespace {

using namespace CorvaneTools::ui;

/// Writes down every progress it is given.
class RecordingTween : public TweenInTime {
 public:
  std::vector<float> seen;
  void OnProgress(float p) override { seen.push_back(p); }
};

class TweenTest : public ::testing::Test {
 protected:
  // Frames of a quarter second: sums of them are exact.
  void Make(double dt) { engine = std::make_unique<platform::Engine>(platform::EngineDef{dt}); }
  template <class T>
  T* Add() {
    return engine->CreateObject("Tween")->AddComponent<T>();
  }
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(TweenTest, OneLoopRisesFallsAndStopsInTheFirstFrameAfterItsDuration) {
  Make(0.25);
  auto* t = Add<RecordingTween>();
  EXPECT_FALSE(t->enabled());  // startsEnabled is false
  t->PlayOnce();
  EXPECT_EQ(t->seen, std::vector<float>{0.0f});  // starting applies progress 0
  for (int i = 0; i < 5; ++i) engine->Frame();
  EXPECT_EQ(t->seen, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f}));
  EXPECT_FALSE(t->enabled());  // after 1.25 s, the first frame past 1 s
  EXPECT_EQ(t->elapsed(), 0.0f);

  // Stopping a running tween applies progress 0 at once.
  t->seen.clear();
  t->PlayLooped();
  engine->Frame();
  t->SetEnabled(false);
  EXPECT_EQ(t->seen, (std::vector<float>{0.0f, 0.5f, 0.0f}));
  // Endless: still going after many durations.
  t->PlayLooped();
  for (int i = 0; i < 40; ++i) engine->Frame();
  EXPECT_TRUE(t->enabled());
}

TEST_F(TweenTest, PlayingCompletesAtTheEndOfTheFrameTheTweenStopped) {
  Make(0.25);
  auto* t = Add<RecordingTween>();
  t->realtime = true;
  engine->SetTimeScale(0);  // real time drives it
  bool done = false;
  auto waiter = [&]() -> platform::Routine {
    co_await t->Playing(2);
    done = true;
  };
  engine->RunRoutine(waiter());
  for (int i = 0; i < 8; ++i) engine->Frame();
  EXPECT_FALSE(done);
  engine->Frame();  // 2.25 s: stops, and the wait ends with this frame
  EXPECT_FALSE(t->enabled());
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, ScaleAndColourFollowProgressAndColourIsRestored) {
  Make(0.25);
  auto* s = Add<TweenScale>();
  s->tgt = &s->sceneObject();
  s->tgtScale = 2.0f;
  s->PlayOnce();
  engine->Frame();
  EXPECT_FLOAT_EQ(s->transform().localScale.x, 1.5f);
  engine->Frame();
  EXPECT_FLOAT_EQ(s->transform().localScale.y, 2.0f);

  auto* img = engine->CreateObject("Img")->AddComponent<platform::UIImage>();
  img->color = {1, 0, 0, 1};
  TweenColor* c = nullptr;
  {
    // Set up before it wakes, as a scene or a template does: it takes the start colour then.
    platform::Engine::BuildScope scope(*engine);
    c = engine->CreateObject("ColorTween")->AddComponent<TweenColor>();
    c->tgt = img;
    c->tgtColor = {0, 0, 1, 1};
  }
  EXPECT_EQ(c->startCol, glm::vec4(1, 0, 0, 1));
  c->PlayLooped();
  engine->Frame();
  EXPECT_FLOAT_EQ(img->color.r, 0.5f);
  EXPECT_FLOAT_EQ(img->color.b, 0.5f);
  c->SetEnabled(false);
  EXPECT_EQ(img->color, glm::vec4(1, 0, 0, 1));
}

TEST_F(TweenTest, ShakePlayedOnceStopsAfter91HundredthsOfItsDuration) {
  Make(1.0 / 64.0);  // exact binary frames: 58 frames = 0.906 s, 59 = 0.922 s
  auto* shake = Add<TweenShake>();
  shake->PlayOnce();
  EXPECT_FLOAT_EQ(shake->loopsCount, 0.91f);
  // Scale and turn about the screen normal after n frames (progress p = n/64), worked out by hand:
  // shake phase (p <= 0.09), q = p/0.09, w = PingPong(2q, 1): scale 1 + 0.2w, angle 5cos(10q)w;
  // idle phase, q = (p - 0.09)/0.91: scale 1 + 0.05 PingPong(2q, 1), no turn.
  struct Step {
    int frame;
    float scale, degrees;
  };
  const Step steps[] = {
      {1, 1.0694444f, -0.2856994f},  // growing
      {3, 1.1916667f, 2.2801742f},   // near the largest, the cosine has turned it the other way
      {5, 1.0527778f, -0.9706030f},  // shrinking back
      {30, 1.0416209f, 0.0f},        // idle: a slow swell, upright
      {50, 1.0240385f, 0.0f},        // idle: falling back
      {58, 1.0103022f, 0.0f},        // the last frame before it stops
  };
  int ran = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE("frame " + std::to_string(st.frame));
    while (ran < st.frame) {
      engine->Frame();
      ++ran;
    }
    const platform::Transform& t = shake->transform();
    EXPECT_TRUE(shake->enabled());
    EXPECT_NEAR(t.localScale.x, st.scale, 1e-5f);
    EXPECT_EQ(t.localScale.y, t.localScale.x);
    EXPECT_EQ(t.localScale.z, t.localScale.x);
    const glm::vec3 right = t.localRotation * glm::vec3(1, 0, 0);
    EXPECT_NEAR(right.z, 0.0f, 1e-6f) << "turns only about the screen normal";
    EXPECT_NEAR(glm::degrees(std::atan2(right.y, right.x)), st.degrees, 1e-4f);
  }
  engine->Frame();
  EXPECT_FALSE(shake->enabled());
  EXPECT_FLOAT_EQ(shake->transform().localScale.x, 1.0f);  // stopped at progress 0
  EXPECT_EQ(shake->transform().localRotation, glm::quat(1, 0, 0, 0));
}

TEST(TweenMaths, RepeatAndPingPong) {
  EXPECT_FLOAT_EQ(Repeat(2.5f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Repeat(-0.25f, 1.0f), 0.75f);
  EXPECT_FLOAT_EQ(PingPong(0.75f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(PingPong(1.0f, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(PingPong(1.25f, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Repeat(1.0f, 0.0f), 0.0f);  // no length: no division by zero
}

}  // namespace
