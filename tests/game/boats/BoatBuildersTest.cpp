/*
 * Builds the game's ship and tug with their real builders and checks the finished objects: their
 * parts, how they float, and their foam and splash effects. SetUp prepares a calm, straight river,
 * the buoyancy values and the boat settings before any boat is built. The boats then run through
 * engine frames at 50 a second, so the checks see the state that the components reach by
 * themselves.
 */
#include "game/boats/BoatBuilders.h"
#include "game/boats/EffectsManager.h"
#include "game/boats/Ship.h"
#include "game/boats/ShipSkin.h"
#include "game/boats/ShipView.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/ParkingHandler.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/boats/BoatFixture.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

class BoatBuildersTest : public testing::BoatFixture {
 protected:
  // No parent object is given to the settings, and the boats below are built without one too, so
  // their positions are world positions.
  void SetUp() override {
    StraightRiver();
    Calm();
    Config(8, 0.1f);  // the water scene's buoyancy
    BuildBoatSettings(nullptr);
  }
};

TEST_F(BoatBuildersTest, TheShipComesWhole) {
  SceneObject* o = BuildShip(nullptr, {0, 0, 50}, 90);
  Ship* ship = o->GetComponent<Ship>();
  ASSERT_NE(ship, nullptr);
  EXPECT_TRUE(ship->Damagable);
  EXPECT_TRUE(ship->mover && ship->flRBody && ship->view && ship->parkingHandler);
  // Parking starts off; the ship switches it on when it reaches the finish.
  EXPECT_FALSE(ship->parkingHandler->enabled());
  EXPECT_EQ(ship->flRBody->floatingOrigins.size(), 3u);
  // Exactly one hull shows: the liner, which breaks and sinks.
  ShipView& view = *ship->view;
  ASSERT_EQ(view.skins.size(), 2u);
  // Both the type of the active skin and the active flags of the two skin objects are checked,
  // since the pointer alone would not show which hull is visible.
  EXPECT_NE(dynamic_cast<TitanicSkin*>(view.activeSkin.get()), nullptr);
  EXPECT_TRUE(view.skins[0]->sceneObject().activeSelf());
  EXPECT_FALSE(view.skins[1]->sceneObject().activeSelf());
  auto* titanic = dynamic_cast<TitanicSkin*>(view.activeSkin.get());
  EXPECT_TRUE(titanic->weightRigidbody && titanic->frontKinematic && titanic->frontRBody);
  // The separate front part has to stay inactive while the hull is whole.
  EXPECT_FALSE(titanic->frontRBody->activeSelf());
  EXPECT_NEAR(o->transform().forward().x, 1.0f, 1e-5f);  // yaw 90: along +x
}

TEST_F(BoatBuildersTest, BoatsFloatWithTheirDecksAboveTheWater) {
  // The boats stand 8 m apart across the river and 20 m along it, so they settle without touching.
  for (FloatingRigidbody* f : {BuildShip(nullptr, {0, 0, 60}, 0)->GetComponent<FloatingRigidbody>(),
                               BuildTug(nullptr, {8, 0, 40}, 0)->GetComponent<FloatingRigidbody>()}) {
    // No level assigns the river here, so each body is given it by hand.
    f->riverWater = river;
  }
  // Eight seconds, for the bobbing after the start to die down before heights are compared.
  Frames(400);
  for (FloatingRigidbody* f : engine.FindObjectsOfType<FloatingRigidbody>()) {
    const float y = f->transform().position().y;
    EXPECT_NEAR(y, -0.2f, 0.1f) << f->sceneObject().name();  // where buoyancy balances gravity
    // An upward part of 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(f->transform().up().y, 0.99f) << f->sceneObject().name();
  }
}

TEST_F(BoatBuildersTest, FoamMatchesTheWaterAndTheContactSplashRemovesItself) {
  SceneObject* tug = BuildTug(nullptr, {0, 0, 40}, 0);
  // The foam is checked after one frame, once the view has run.
  engine.Frame();
  TugView* view = tug->GetComponent<TugView>();
  ASSERT_EQ(view->foamParticles.size(), 2u);
  EXPECT_TRUE(view->foamParticles[0]->activeSelf());  // no game config: the simple water
  EXPECT_FALSE(view->foamParticles[1]->activeSelf());
  EXPECT_NE(tug->GetComponent<TugMover>(), nullptr);
  EXPECT_NE(tug->GetComponent<FloatingMover>(), nullptr);

  EffectsManager* fx = EffectsManager::instance;
  ASSERT_NE(fx, nullptr);
  fx->PlayContactParticles({1, 0.5f, 42});
  // The splash is created as a child of the effects object, which lets the test count it and later
  // see it gone.
  ASSERT_EQ(fx->sceneObject().children().size(), 1u);
  auto* splash = fx->sceneObject().children()[0]->GetComponent<platform::ParticleSystem>();
  ASSERT_NE(splash, nullptr);
  // Particles appear as frames run, not in the call itself.
  Frames(2);
  EXPECT_GT(splash->particleCount(), 0);
  Frames(100);  // two seconds: all of it has landed
  EXPECT_TRUE(fx->sceneObject().children().empty());
}

}  // namespace
}  // namespace Keelhart
