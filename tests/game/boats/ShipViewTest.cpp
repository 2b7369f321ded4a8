/*
 * Checks how the boats look while they sail and sink: which skin shows, which foam runs, how dense
 * the wake is and how the liner breaks. The views are put together inside build scopes, so their
 * lists and indexes are filled before they start. The tests then step frames or call OnDead
 * directly. The liner's sinking changes the gravity of the whole physics world, so two tests check
 * that it is put back, after a full sinking and after an early removal.
 */
#include <vector>

#include "game/boats/Ship.h"
#include "game/boats/ShipSkin.h"
#include "game/boats/ShipView.h"
#include "game/boats/WakeFoam.h"
#include "game/water/GameConfig.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/boats/BoatFixture.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

// Counts its death calls, which shows which of several skins the view passes the death on to.
class CountingSkin : public ShipSkin {
 public:
  int deaths = 0;
  void OnDead() override { ++deaths; }
};

class ShipViewTest : public testing::BoatFixture {};

TEST_F(ShipViewTest, ExactlyTheActiveSkinShowsAndDies) {
  // The first and the last of three skins, so a view that ignored the index would fail in the
  // second pass.
  for (int32_t index : {0, 2}) {
    ShipView* view = nullptr;
    std::vector<CountingSkin*> skins;
    {
      platform::Engine::BuildScope scope(engine);
      SceneObject* ship = engine.CreateObject("ship");
      for (int i = 0; i < 3; ++i) skins.push_back(engine.CreateObject("skin", ship)->AddComponent<CountingSkin>());
      view = ship->AddComponent<ShipView>();
      for (auto* s : skins) view->skins.emplace_back(s);
      view->activeSkinIndex = index;
    }
    // No frame is needed: the view picks its skin as soon as the build scope closes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(skins[static_cast<size_t>(i)]->sceneObject().activeSelf(), i == index);
    view->OnDead();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(skins[static_cast<size_t>(i)]->deaths, i == index ? 1 : 0);
  }
}

TEST_F(ShipViewTest, FoamFollowsTheWaterKindAndStopsAtDeath) {
  for (bool realistic : {false, true}) {
    SceneObject* settings = engine.CreateObject("settings");
    settings->AddComponent<GameConfig>()->realisticWater = realistic;
    ShipView* view = nullptr;
    TugView* tug = nullptr;
    std::vector<platform::ParticleSystem*> foam;
    {
      platform::Engine::BuildScope scope(engine);
      SceneObject* ship = engine.CreateObject("ship");
      view = ship->AddComponent<ShipView>();
      tug = engine.CreateObject("tug")->AddComponent<TugView>();
      for (int i = 0; i < 2; ++i) {
        foam.push_back(engine.CreateObject("foam", ship)->AddComponent<platform::ParticleSystem>());
        view->foamParticles.emplace_back(&foam.back()->sceneObject());
        tug->foamParticles.emplace_back(engine.CreateObject("foam", &tug->sceneObject()));
      }
    }
    engine.Frame();
    // The same order as in the boats: foam 0 belongs to the simple water and foam 1 to the
    // realistic one.
    const size_t k = realistic ? 1 : 0;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(view->foamParticles[i]->activeSelf(), i == k);
      EXPECT_EQ(tug->foamParticles[i]->activeSelf(), i == k);
    }
    // Makes sure the foam was running, since otherwise the check after the death would prove
    // nothing.
    ASSERT_TRUE(foam[k]->isEmitting());
    view->OnDead();
    EXPECT_FALSE(foam[k]->isEmitting());
    // Removed so that the next pass is governed by its own configuration and not by this one.
    engine.DestroyImmediate(settings);
  }
}

TEST_F(ShipViewTest, WakeFoamFollowsTheBoatsSpeed) {
  StraightRiver();
  SceneObject* boat = engine.CreateObject("boat");
  boat->AddComponent<platform::BoxCollider>();
  auto* body = boat->AddComponent<platform::Rigidbody>();
  body->SetUseGravity(false);
  SceneObject* foamObj = engine.CreateObject("foam", boat);
  auto* ps = foamObj->AddComponent<platform::ParticleSystem>();
  auto* wake = foamObj->AddComponent<WakeFoam>();
  wake->fullRate = 20;
  struct Case {
    glm::vec3 velocity;
    float rate;
  };
  // At rest a trickle; half speed (sideways motion counts, sinking does not) half-way; full above.
  for (const Case c : {Case{{0, 0, 0}, 3}, Case{{0, -2, 1.25f}, 11.5f}, Case{{3, 0, 4}, 20}}) {
    body->SetVelocity(c.velocity);
    engine.Frame();
    // The rate runs from 3 at rest to 20 at full speed, so half speed gives (3 + 20) / 2 = 11.5.
    // The last case moves at 5, past full speed, and stays at 20.
    EXPECT_NEAR(ps->emission.rateOverTime, c.rate, 0.05f);
  }
}

TEST_F(ShipViewTest, TitanicSinksSternUpAtAThirdOfGravityThenBreaks) {
  StraightRiver();
  Configs();
  TitanicSkin* skin = nullptr;
  SceneObject *weight = nullptr, *bowFixed = nullptr, *bowFree = nullptr;
  platform::Rigidbody* body = nullptr;
  {
    platform::Engine::BuildScope scope(engine);
    SceneObject* ship = engine.CreateObject("ship");
    ship->transform().localPosition = {0, 0, 50};
    ship->AddComponent<platform::BoxCollider>()->size = {3, 2, 8};
    body = ship->AddComponent<platform::Rigidbody>();
    SceneObject* model = engine.CreateObject("model", ship);
    skin = model->AddComponent<TitanicSkin>();
    weight = engine.CreateObject("weight", model);
    // The weight hangs near the bow at z = 3. At death its position is mirrored along the hull to
    // z = -3, the point under the stern where the push lifts.
    weight->transform().localPosition = {0, -0.5f, 3};
    weight->SetActive(false);
    bowFixed = engine.CreateObject("bow", model);
    bowFree = engine.CreateObject("bow falling", model);
    bowFree->SetActive(false);
    skin->weightRigidbody = weight;
    skin->frontKinematic = bowFixed;
    skin->frontRBody = bowFree;
  }
  engine.Frame();
  // Kept for comparison, because the sinking slows everything by cutting the global gravity to a
  // third.
  const glm::vec3 g0 = platform::Physics::gravity();
  skin->OnDead();
  EXPECT_TRUE(weight->activeSelf());
  EXPECT_EQ(skin->parentBody.get(), body);
  EXPECT_EQ(skin->invertWeightPos, glm::vec3(0, -0.5f, -3));
  EXPECT_EQ(platform::Physics::gravity(), g0 / 3.0f);
  int frames = 0;
  float tiltAtHalfSecond = 0;
  // The limit of 400 frames ends the loop even if the sinking never finishes; the frame count
  // below would then fail.
  while (skin->sinking() && frames < 400) {
    engine.Frame();
    ++frames;
    // 25 frames of 0.02 s are half a second, early enough to see the tilt while the hull is still
    // whole.
    if (frames == 25) tiltAtHalfSecond = body->transform().forward().y;
  }
  // 0.02 s frames: the loop ends at the first check at or past 3 s.
  EXPECT_NEAR(frames, 150, 1);
  EXPECT_EQ(platform::Physics::gravity(), g0);
  EXPECT_TRUE(bowFree->activeSelf());
  EXPECT_FALSE(bowFixed->activeSelf());
  // The push under the stern lifts it: the bow points down.
  EXPECT_LT(tiltAtHalfSecond, -0.05f);

  // The sunk hull comes to rest instead of falling for as long as the level lasts.
  const float brokeAtY = body->transform().position().y;
  // The hull counts as settled once its body turns kinematic. The loop allows 600 frames, or 12
  // seconds, for that.
  for (int i = 0; i < 600 && !body->isKinematic(); ++i) engine.Frame();
  ASSERT_TRUE(body->isKinematic());
  const float restY = body->transform().position().y;
  // The hull has to sink by about the rest depth below the point where it broke; 0.5 is the margin
  // allowed.
  EXPECT_LT(restY, brokeAtY - TitanicSkin::kRestDepth + 0.5f);
  // Ten more frames show that the height no longer changes.
  for (int i = 0; i < 10; ++i) engine.Frame();
  EXPECT_FLOAT_EQ(body->transform().position().y, restY);
}

TEST_F(ShipViewTest, LeavingTheLevelMidSinkingRestoresGravity) {
  StraightRiver();
  SceneObject* ship = engine.CreateObject("ship");
  ship->AddComponent<platform::BoxCollider>();
  ship->AddComponent<platform::Rigidbody>();
  auto* skin = engine.CreateObject("model", ship)->AddComponent<TitanicSkin>();
  engine.Frame();
  const glm::vec3 g0 = platform::Physics::gravity();
  skin->OnDead();
  engine.Frame();
  // The ship goes while its skin is still sinking. Gravity belongs to the whole physics world, so
  // a reduced value would carry over into the next level if the skin did not restore it.
  engine.DestroyImmediate(ship);
  EXPECT_EQ(platform::Physics::gravity(), g0);
}

}  // namespace
}  // namespace Keelhart
