/*
 * Runs one level against the real root, levels controller and physics, and checks what the level
 * view does to the boats as the level's state changes. SetUp builds everything in code, the tests
 * run frames so that the view can wire itself, and then Play, damage or the finish moves the state
 * on. A boat being held shows as a kinematic rigidbody, which is what most of the checks read. The
 * boats and the view are shared through the fixture, and each test gets a new set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "CorvaneTools/settings/BuildMode.h"
#include "game/boats/BoatBuilders.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingConfig.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/root/KeelhartRoot.h"
#include "game/ui/HealthBar.h"
#include "game/ui/KeelhartCoreGameView.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/spline/Spline.h"
#include "platform/ui/UIFactory.h"
#include "tests/game/boats/BoatFixture.h"

namespace Keelhart {
namespace {

using CorvaneTools::ECSGame::Level;
using platform::SceneObject;

// A root with the game's controllers, a game screen with the health bar, and one level: a straight
// river, the boats built as the level template builds them, a camera rig and the finish.
class KeelhartLevelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    // The process id keeps test processes that run side by side out of each other's saved data.
    dir = std::filesystem::temp_directory_path() / ("kh-level-" + std::to_string(::getpid()));
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    physics = std::make_unique<platform::PhysicsWorld>(*engine);
    joystick.Create(*engine);
    root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
    auto* floating = engine->CreateObject("settings")->AddComponent<FloatingConfig>();
    floating->tensionForce = 8;
    floating->emersionHightThreshold = 0.1f;
    BuildBoatSettings(nullptr);
    SceneObject* screen = &platform::UIFactory::CreateRect(nullptr, "screen", {1080, 1920}).sceneObject();
    auto* game = screen->AddComponent<KeelhartCoreGameView>();
    bar = Swellmark::HealthBar::Create(screen, {500, 40});
    game->shipHealth = bar;

    // The scope stays open until SetUp returns, so the boats, the camera rig and view->finish are
    // all in place before it closes.
    platform::Engine::BuildScope scope(*engine);
    level = engine->CreateObject("Level");
    view = level->AddComponent<KeelhartLevelView>();
    SceneObject* s = engine->CreateObject("spline", level);
    auto* spline = s->AddComponent<platform::Spline>();
    // The river runs straight along +z for 200 units. The tug starts at 30, ten units behind the
    // ship at 40, and the finish lies at 150, so progress down the river can be read from z alone.
    spline->SetNodes({{{0, 0, 0}}, {{0, 0, 100}}, {{0, 0, 200}}});
    s->AddComponent<SplinePositioner>()->spline = spline;
    auto* river = engine->CreateObject("river", level)->AddComponent<RiverWater>();
    river->amplitudeX = river->amplitudeY = 0;
    shipObj = BuildShip(level, {0, 0, 40}, 0);
    tugObj = BuildTug(level, {0, 0, 30}, 0);
    SceneObject* rig = engine->CreateObject("camera", level);
    rig->AddComponent<platform::Camera>();
    rig->AddComponent<HcUtils::CameraFollow>();
    SceneObject* f = engine->CreateObject("finish", level);
    f->transform().localPosition = {0, 0, 150};
    f->AddComponent<platform::BoxCollider>()->isTrigger = true;
    view->finish = f->AddComponent<FinishArea>();
  }
  void TearDown() override {
    // The physics world was built on the engine, so it goes first. The preferences are closed
    // before their folder is removed, and the world is deactivated here because it is a member
    // that dies only after this method.
    physics.reset();
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dir);
  }
  bool Kinematic(SceneObject* o) { return o->GetComponent<platform::Rigidbody>()->isKinematic(); }
  Ship& TheShip() { return *shipObj->GetComponent<Ship>(); }
  TugMover& TheTug() { return *tugObj->GetComponent<TugMover>(); }
  Level::State State() { return root->levels->state(); }

  platform::ecs::World world{"test"};
  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::PhysicsWorld> physics;
  testing::TestJoystick joystick;
  KeelhartRoot* root = nullptr;
  Swellmark::HealthBar* bar = nullptr;
  SceneObject *level = nullptr, *shipObj = nullptr, *tugObj = nullptr;
  KeelhartLevelView* view = nullptr;
};

TEST_F(KeelhartLevelViewTest, WiresTheLevelAndHoldsTheBoatsUntilPlay) {
  for (int i = 0; i < 3; ++i) engine->Frame();
  EXPECT_EQ(view->ship.get(), &TheShip());
  EXPECT_EQ(view->tug.get(), &TheTug());
  for (FloatingRigidbody* f : level->GetComponentsInChildren<FloatingRigidbody>(true)) EXPECT_EQ(f->riverWater.get(), view->river.get());
  EXPECT_EQ(TheTug().ship.get(), shipObj);
  EXPECT_TRUE(TheTug().mainCamera);
  ASSERT_EQ(view->camera->targets.size(), 2u);
  EXPECT_EQ(view->camera->targets[0].get(), tugObj);
  // The health bar belongs to the game screen, not to the level, so this link has to be made
  // across the two by the level's start.
  EXPECT_EQ(bar->hpCarrier, &TheShip());
  EXPECT_TRUE(Kinematic(shipObj));
  EXPECT_TRUE(Kinematic(tugObj));
  EXPECT_FALSE(TheTug().canControl());  // whichever of tug and view started first

  root->levels->Play();
  EXPECT_EQ(State(), Level::State::playing);
  EXPECT_FALSE(Kinematic(shipObj));
  EXPECT_FALSE(Kinematic(tugObj));
  EXPECT_TRUE(TheTug().canControl());
  root->levels->Play();  // a second start changes nothing
  EXPECT_TRUE(TheTug().canControl());
  // Two calls to Play must leave one drag listener. A second subscription would handle each drag
  // twice.
  EXPECT_EQ(joystick.events->eDragged.ListenerCount(), 1u);
  // The ship drives itself down the river.
  const float z0 = shipObj->transform().position().z;
  // 100 frames of 0.02 s are two seconds, in which the ship has to cover more than one unit
  // without any input.
  for (int i = 0; i < 100; ++i) engine->Frame();
  EXPECT_GT(shipObj->transform().position().z, z0 + 1.0f);
}

TEST_F(KeelhartLevelViewTest, TheJoystickSteersTheTugOnlyDuringPlay) {
  // Returns how far the tug moved over the given frames. The drag is sent again after each frame,
  // so the first frame of a call runs before that call's first drag.
  auto dragFor = [&](int frames) {
    const glm::vec3 p0 = tugObj->transform().position();
    for (int i = 0; i < frames; ++i) {
      engine->Frame();
      joystick.Drag({1, 0});
    }
    return tugObj->transform().position() - p0;
  };
  // The small tolerance allows for settling on the water during this one second, but not for
  // steering.
  EXPECT_NEAR(dragFor(50).x, 0.0f, 0.05f);  // held until play starts
  root->levels->Play();
  const glm::vec3 moved = dragFor(100);
  EXPECT_GT(moved.x, 1.0f);  // to the right of a camera looking down the river
  // Some drift along the river is accepted as long as the sideways movement is larger.
  EXPECT_LT(std::abs(moved.z), moved.x);
  EXPECT_GT(tugObj->transform().forward().x, 0.5f);  // and it turned that way
}

TEST_F(KeelhartLevelViewTest, TheShipsDeathLosesTheLevel) {
  engine->Frame();
  root->levels->Play();
  engine->Frame();
  // Damage equal to the full HP is the exact limit at which the ship dies. No frame runs before
  // the checks, so the loss, the release and hold of the boats and the hiding of the bar must all
  // happen within this call.
  TheShip().ApplyDamage(TheShip().HP());
  EXPECT_EQ(State(), Level::State::lose);
  EXPECT_TRUE(Kinematic(tugObj));
  EXPECT_FALSE(Kinematic(shipObj));  // it sinks
  EXPECT_FALSE(bar->sceneObject().activeSelf());
}

TEST_F(KeelhartLevelViewTest, ParkingWinsTheLevel) {
  engine->Frame();
  root->levels->Play();
  engine->Frame();
  // Reports the finish straight to the parking handler, which spares the test the 110 units of
  // sailing from z = 40 to 150.
  TheShip().parkingHandler->OnFinishReached(view->finish.get());
  // Parking may take at most 102 frames, about two seconds, and the loop stops as soon as the
  // state leaves playing.
  for (int i = 0; i < 102 && State() == Level::State::playing; ++i) engine->Frame();
  EXPECT_EQ(State(), Level::State::win);
  EXPECT_TRUE(Kinematic(tugObj));
  // After a win the ship is held as well, unlike after a loss, where it must stay free to sink.
  EXPECT_TRUE(Kinematic(shipObj));
  EXPECT_NEAR(shipObj->transform().position().z, 150, 1e-3f);
}

}  // namespace
}  // namespace Keelhart
