/*
 * Drives a health bar from a fake carrier of hit points and checks what it draws. Init ties the
 * bar to a carrier, and from then on the carrier's change event moves the bar, the lost segment
 * and the puff. The first test follows widths, fading and the switch to another carrier, the
 * second the life of the particles. Both run frames of 0.02 s, so times are given as numbers of
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>

#include "game/boats/DamageInterfaces.h"
#include "game/ui/HealthBar.h"
#include "game/ui/HitPuff.h"
#include "platform/ui/Graphic.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace Swellmark {
namespace {

// Its hit points start at 0 and not at the maximum, so the first Set(5) raises the event with (5,
// -5), like a ship getting its full health at the start.
class FakeCarrier : public platform::Component, public Keelhart::IHpCarrier {
 public:
  platform::Event<int32_t, int32_t> changed;
  int32_t hp = 0, max = 5;
  platform::Event<int32_t, int32_t>& HPChanged() override { return changed; }
  int32_t GetHP() const override { return hp; }
  int32_t GetMaxHP() const override { return max; }
  void Set(int32_t value) {
    // The new value is stored before the event goes out, so a listener that calls GetHP() sees it.
    // The second argument is the loss: going from 5 to 4 sends (4, 1), while a gain is negative.
    const int32_t old = hp;
    hp = value;
    changed.Invoke(value, old - value);
  }
};

TEST(HealthBar, WidthsOfTheBarAndTheLostSegment) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* screen = &platform::UIFactory::CreateRect(nullptr, "screen", {1080, 1920}).sceneObject();
  HealthBar* bar = HealthBar::Create(screen, {500, 40});
  ASSERT_FLOAT_EQ(bar->maxWidth, 500);
  auto* carrier = engine.CreateObject("ship")->AddComponent<FakeCarrier>();
  bar->Init(carrier);
  // The carrier still has 0 hit points here, so the 5 is its maximum.
  EXPECT_FLOAT_EQ(bar->hp, 5);
  auto& hpRect = *bar->hpProgressTr;
  auto& lostRect = *bar->damageProgressTr;
  // The cases build on one another, since the loss is counted from the case before. At 500 pixels
  // for 5 points a point is 100 wide, so going from 4 to 2 leaves 200 and loses 200.
  struct Case {
    int32_t to;
    float barWidth, lostWidth;
    bool shown;
  };
  const Case cases[] = {
      {5, 500, 0, true},    // the start at full HP: (5, -5), nothing lost
      {4, 400, 100, true},  // a hit of 1 at 5 of 5: a fifth of the bar
      {2, 200, 200, true},
      {-1, 0, 0, false},    // a hit of 3 at 2: clamped to the new 0, and the bar hides
  };
  for (const Case& c : cases) {
    carrier->Set(c.to);
    EXPECT_FLOAT_EQ(hpRect.rect().width, c.barWidth) << c.to;
    // The position is the middle of the rectangle, so half the width keeps the left end at 0.
    EXPECT_FLOAT_EQ(hpRect.anchoredPosition().x, c.barWidth * 0.5f) << c.to;
    EXPECT_FLOAT_EQ(lostRect.rect().width, c.lostWidth) << c.to;
    // The lost segment begins where the bar ends: at 4 points its middle is 400 + 50 = 450.
    EXPECT_FLOAT_EQ(lostRect.anchoredPosition().x, c.barWidth + c.lostWidth * 0.5f) << c.to;
    EXPECT_EQ(bar->sceneObject().activeSelf(), c.shown) << c.to;
  }
  // The lost segment fades out in half a second.
  bar->sceneObject().SetActive(true);
  // The carrier itself went down to -1, so this is a gain and the event carries -4. The segment's
  // alpha starts again at 1 all the same.
  carrier->Set(3);
  EXPECT_FLOAT_EQ(bar->damageProgress->color.a, 1.0f);
  for (int i = 0; i < 10; ++i) engine.Frame();
  // Ten frames are 0.2 s of the 0.5 s fade, which leaves 1 - 0.4 = 0.6.
  EXPECT_NEAR(bar->damageProgress->color.a, 0.6f, 1e-5f);
  // Now 0.6 s have passed, more than the fade takes, and the alpha must rest at 0 and not go below
  // it.
  for (int i = 0; i < 20; ++i) engine.Frame();
  EXPECT_FLOAT_EQ(bar->damageProgress->color.a, 0.0f);
  // A new ship: the old one no longer reaches the bar, even once destroyed.
  carrier->Set(0);
  ASSERT_FALSE(bar->sceneObject().activeSelf());
  auto* next = engine.CreateObject("next ship")->AddComponent<FakeCarrier>();
  next->max = 8;
  bar->Init(next);
  EXPECT_EQ(carrier->changed.ListenerCount(), 0u);
  EXPECT_FLOAT_EQ(bar->hp, 8);
  EXPECT_TRUE(bar->sceneObject().activeSelf());  // shown full again
  EXPECT_FLOAT_EQ(hpRect.rect().width, 500);
  EXPECT_FLOAT_EQ(lostRect.rect().width, 0);
  engine.DestroyImmediate(&next->sceneObject());
  // The carrier is gone by now, and the bar must read that as 0 hit points.
  bar->UpdateValues();
  EXPECT_FLOAT_EQ(bar->hp, 0);
}

TEST(HealthBar, EveryHitBurstsAPuffAtTheCutEndOfTheBarThatClearsAway) {
  platform::Engine engine{platform::EngineDef{.fixedFrameDelta = 0.02}};
  platform::SceneObject* screen = &platform::UIFactory::CreateRect(nullptr, "screen", {1080, 1920}).sceneObject();
  HealthBar* bar = HealthBar::Create(screen, {500, 40});
  ASSERT_NE(bar->damageParticles.get(), nullptr);
  HitPuff& puff = *bar->damageParticles;
  auto* carrier = engine.CreateObject("ship")->AddComponent<FakeCarrier>();
  bar->Init(carrier);
  carrier->Set(5);  // the start at full HP plays it too, at the full bar's end
  engine.Frame();
  for (int i = 0; i < 30; ++i) engine.Frame();
  ASSERT_FALSE(puff.isPlaying()) << "gone after its lifetime";

  carrier->Set(3);
  EXPECT_EQ(puff.particleCount(), puff.burstCount);
  // 3 of 5 points on a bar 500 wide end at 300.
  EXPECT_FLOAT_EQ(bar->damageParticlesTr->anchoredPosition().x, 300) << "where the bar now ends";
  engine.Frame();
  engine.Frame();
  float spread = 0;
  for (const HitPuff::Blob& b : puff.blobs()) spread = std::max(spread, glm::length(b.position));
  EXPECT_GT(spread, 0.0f) << "the blobs fly out";
  platform::VertexHelper vh;
  puff.PopulateMesh(vh);
  // A blob is drawn as a quad of four vertices.
  EXPECT_EQ(vh.vertices.size(), 4u * static_cast<size_t>(puff.particleCount()));
  for (int i = 0; i < 30; ++i) engine.Frame();
  EXPECT_FALSE(puff.isPlaying());
  // Emptied first, so any vertices found afterwards come from the second call alone.
  vh.Clear();
  puff.PopulateMesh(vh);
  EXPECT_TRUE(vh.vertices.empty());
}

}  // namespace
}  // namespace Swellmark
