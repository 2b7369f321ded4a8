/*
 * Tests the rules of the boats: tuning values reaching them, steering by joystick, damage from
 * obstacles, death and the finish. Most tests build plain box boats, run one frame so that the
 * components start up, and then call the event handlers by hand with made-up collisions and drags,
 * which leaves physics out of the result. One test lets a ship really run into a rock to show that
 * physics leads to the same damage rule. Events are often subscribed after the first frame, so
 * that start-up changes are not counted.
 */
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <utility>
#include <vector>

#include "game/boats/EffectsManager.h"
#include "game/boats/Obstacle.h"
#include "game/boats/Ship.h"
#include "game/boats/ShipMover.h"
#include "game/boats/ShipView.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/ParkingHandler.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "tests/game/boats/BoatFixture.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

// Compares each axis separately, so a failure names the component that is off.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Val, RaisesOnlyOnAChangeAndRemembersIt) {
  Val<float> v(3.0f);
  platform::Event<> changed;
  int raised = 0;
  changed.Subscribe([&] { ++raised; });
  // The comparison is exact, without a tolerance: 3.0000002f is the next float after 3 and already
  // counts as a change. The steps to 3.5, back to 3.0 and on to 3.0000002 make three events.
  const std::pair<float, bool> steps[] = {{3.0f, false}, {3.5f, true}, {3.5f, false}, {3.0f, true}, {3.0000002f, true}};
  for (auto [value, expected] : steps) EXPECT_EQ(v.CheckIsChanged(value, changed), expected) << value;
  EXPECT_EQ(raised, 3);
  EXPECT_FLOAT_EQ(v.lastValue, 3.0000002f);
  platform::Event<> nobody;
  // The return value reports the change even when nobody listens to the event.
  EXPECT_TRUE(v.CheckIsChanged(1.0f, nobody));
}

class BoatsTest : public testing::BoatFixture {
 protected:
  SceneObject* tugObj = nullptr;

  // Puts a box tug with its body, floating and movers on the river. The river is assigned by hand
  // because no level does it here.
  TugMover* Tug(glm::vec3 pos) {
    platform::Engine::BuildScope scope(engine);
    tugObj = engine.CreateObject("tug");
    tugObj->transform().localPosition = pos;
    tugObj->AddComponent<platform::BoxCollider>()->size = {1.5f, 1, 3};
    tugObj->AddComponent<platform::Rigidbody>();
    tugObj->AddComponent<FloatingRigidbody>()->riverWater = river;
    tugObj->AddComponent<FloatingMover>();
    return tugObj->AddComponent<TugMover>();
  }


  // Stands 30 m to the side, out of the way of the ships at x = 0 and x = 10, since most tests use
  // it just as the other party of a made-up collision.
  SceneObject* Rock(int damage) {
    SceneObject* r = engine.CreateObject("rock");
    r->transform().localPosition = {30, 0, 0};
    r->AddComponent<platform::SphereCollider>();
    r->AddComponent<Obstacle>()->damage = damage;
    return r;
  }

  // Fills in the collider, the relative velocity and one contact point, (1, 2, 3), where a splash
  // is later expected. The other fields keep their defaults.
  static platform::Collision Hit(SceneObject* rock, glm::vec3 relativeVelocity) {
    platform::Collision c;
    c.collider = rock->GetComponent<platform::Collider>();
    c.relativeVelocity = relativeVelocity;
    c.contacts.push_back({.point = {1, 2, 3}});
    return c;
  }
};

TEST_F(BoatsTest, TuningChangesReachTheBoatsAtTheNextFrame) {
  StraightRiver();
  Configs();
  TugMover* tug = Tug({0, 0, 20});
  Ship* ship = MakeShip({0, 0, 40});
  engine.Frame();
  auto& tugBody = *tugObj->GetComponent<platform::Rigidbody>();
  EXPECT_FLOAT_EQ(tugBody.mass(), 600);
  EXPECT_FLOAT_EQ(tug->mover->MaxSpeed, 3);
  EXPECT_FLOAT_EQ(tug->mover->RotationSpeed, 1);
  // Counting starts after the first frame, so the initial values are not included.
  int raised = 0;
  TugboatConfig::instance->ValuesChanged.Subscribe([&] { ++raised; });
  TugboatConfig::instance->mass = 900;
  TugboatConfig::instance->rotationSpeed = 2;
  ShipConfig::instance->maxSpeed = 6;
  engine.Frame();
  // The tug's mass and rotation speed make two; the ship's speed belongs to another config and is
  // not counted by this event.
  EXPECT_EQ(raised, 2);  // once per changed value
  EXPECT_FLOAT_EQ(tugBody.mass(), 900);
  EXPECT_FLOAT_EQ(tug->mover->RotationSpeed, 2);
  EXPECT_FLOAT_EQ(ship->mover->MaxSpeed, 6);
  // Changed and set back between two checks: nothing to report.
  TugboatConfig::instance->mass = 1;
  TugboatConfig::instance->mass = 900;
  // The check compares values once a frame, so it sees 900 as before and never the 1 in between.
  engine.Frame();
  EXPECT_EQ(raised, 2);
}

TEST(TugSteering, DragIsRelativeToTheCamera) {
  struct Case {
    glm::vec3 cameraEuler;
    glm::vec2 drag;
    glm::vec3 expected;
  };
  // Camera rotations in degrees (x pitches down, y turns right).
  const Case cases[] = {
      {{0, 0, 0}, {0, 1}, {0, 0, 1}},     // up: away from the camera
      {{0, 0, 0}, {1, 0}, {1, 0, 0}},     // right: to the camera's right
      {{0, 0, 0}, {0, -1}, {0, 0, -1}},   // down: towards the camera
      {{0, 0, 0}, {-0.5f, 0}, {-1, 0, 0}},  // only the way of the drag counts, not its length
      {{0, 90, 0}, {0, 1}, {1, 0, 0}},    // camera looking along +x
      {{0, 90, 0}, {1, 0}, {0, 0, -1}},   // ... whose right is -z
      {{60, 0, 0}, {0, 1}, {0, 0, 0.5f}}, // pitched 60 degrees down: cos 60 of the push
  };
  platform::Engine engine;
  SceneObject* cam = engine.CreateObject("cam");
  for (const Case& c : cases) {
    cam->transform().SetEulerAngles(c.cameraEuler);
    // The camera's forward is flattened to the water without being stretched back to full length.
    // Pitched down 60 degrees it is about (0, -0.87, 0.5), so pushing up gives 0.5 along z.
    const glm::vec3 d = TugMover::SteeringDirection(cam->transform().forward(), c.drag);
    ExpectNear(d, c.expected);
    // A push to the right has to point along the camera's own right axis, whatever length the
    // result has.
    if (c.drag == glm::vec2(1, 0)) ExpectNear(d, cam->transform().right() * glm::length(d));
  }
}

TEST_F(BoatsTest, TugFollowsTheJoystickUpTo35FromTheShipAndHeadsBackBeyond) {
  StraightRiver();
  Configs();
  TugMover* tug = Tug({0, 0, 10});
  MakeShip({0, 0, 45});
  SceneObject* cam = engine.CreateObject("cam");
  // Steering needs the camera for its directions, and the ship assigned below for the distance
  // limit.
  tug->Init(cam->AddComponent<platform::Camera>());
  tug->ship = shipObj;
  engine.Frame();
  ASSERT_TRUE(tug->canControl());
  struct Case {
    float distance;
    glm::vec3 heading;
  };
  // The limit of 35 is inclusive. At exactly 35 the drag to the right still steers the tug along
  // +x; at 35.01 the same drag is overruled and the tug heads along +z, towards the ship.
  for (const Case c : {Case{35.0f, {1, 0, 0}}, Case{35.01f, {0, 0, 1}}}) {
    // Positions are set just before the drag and no frame follows, so neither boat can drift off
    // the tested distance.
    tugObj->transform().SetPosition({0, 0, 45 - c.distance});
    shipObj->transform().SetPosition({0, 0, 45});
    joystick.Drag({1, 0});
    ExpectNear(tug->flRBody->desiredForward, c.heading);
  }
  // Released: the heading is kept as it is.
  joystick.Release();
  // Letting go makes the current forward the wanted one, so the tug has nothing left to turn
  // towards.
  ExpectNear(tug->flRBody->desiredForward, tugObj->transform().forward());
  // Paused: the joystick no longer reaches the tug, and the body is kinematic.
  tug->Pause();
  EXPECT_FALSE(tug->canControl());
  EXPECT_TRUE(tugObj->GetComponent<platform::Rigidbody>()->isKinematic());
  EXPECT_EQ(joystick.events->eDragged.ListenerCount(), 0u);
  tug->UnPause();
  // Exactly one listener: resuming must not subscribe a second time, or a drag would be handled
  // twice.
  EXPECT_EQ(joystick.events->eDragged.ListenerCount(), 1u);
  EXPECT_FALSE(tugObj->GetComponent<platform::Rigidbody>()->isKinematic());
  // A joystick that goes away first is let go of, not reached.
  engine.DestroyImmediate(&joystick.events->sceneObject());
  EXPECT_FALSE(tug->canControl());
  // With the joystick gone, pausing and moving have to run through without touching its events, so
  // there is no value to compare.
  tug->Pause();
  tug->Move();
}

TEST_F(BoatsTest, ObstacleHitsCostHitPointsFromTheSpeedThreshold) {
  StraightRiver();
  Configs();
  Ship* ship = MakeShip({0, 0, 40});
  SceneObject* fxObj = engine.CreateObject("fx");
  auto* fx = fxObj->AddComponent<EffectsManager>();
  // An empty template is enough: the test counts the spawned children and does not look at
  // particles.
  fx->contactParticles = std::make_shared<platform::Template>("Contact", [](SceneObject&) {});
  std::vector<std::pair<int, int>> changes;
  ship->hpChanged.Subscribe([&](int hp, int lost) { changes.emplace_back(hp, lost); });
  engine.Frame();
  // The second number is what was lost, so filling up from 0 to 5 is reported as a loss of -5.
  ASSERT_EQ(changes, (std::vector<std::pair<int, int>>{{5, -5}}));  // the start at full HP
  changes.clear();
  SceneObject* rock = Rock(1);
  ship->OnCollisionEnter(Hit(rock, {0.7f, 0, 0}));  // 0.49 squared: a graze
  EXPECT_EQ(ship->HP(), 5);
  EXPECT_TRUE(fxObj->children().empty());
  // 0.71 squared is 0.504, while 0.49 from the graze was too little, so the threshold on the
  // squared speed lies between the two.
  ship->OnCollisionEnter(Hit(rock, {0, 0, -0.71f}));
  EXPECT_EQ(ship->HP(), 4);
  ASSERT_EQ(fxObj->children().size(), 1u);
  ExpectNear(fxObj->children()[0]->transform().position(), {1, 2, 3});
  // A contact with something that is not an obstacle costs nothing.
  SceneObject* log = engine.CreateObject("log");
  log->AddComponent<platform::BoxCollider>();
  // At 5 m/s this is far above the threshold, so the missing Obstacle component is what spares the
  // ship.
  ship->OnCollisionEnter(Hit(log, {5, 0, 0}));
  EXPECT_EQ(ship->HP(), 4);
}

TEST_F(BoatsTest, ARealHitCostsAPointAndAGentleTouchNothing) {
  StraightRiver();
  Configs();
  struct Case {
    float speed;
    int hp;
  };
  // Squared, 2 m/s gives 4, well over the threshold, and 0.5 m/s gives 0.25, below it.
  for (const Case c : {Case{2.0f, 4}, Case{0.5f, 5}}) {
    Ship* ship = MakeShip({0, 0, 40});
    ship->flRBody->SetEnabled(false);  // no water work: a body moving straight at the rock
    auto* body = shipObj->GetComponent<platform::Rigidbody>();
    // Without buoyancy the ship would sink past the rock, so gravity is switched off too.
    body->SetUseGravity(false);
    ship->mover->Stop();
    SceneObject* rock = Rock(1);
    rock->transform().SetPosition({0, 0, 46});
    engine.Frame();
    // The body must not be kinematic, or the velocity set next would not carry it into the rock by
    // physics.
    body->SetKinematic(false);
    body->SetVelocity({0, 0, c.speed});
    float reached = 0;
    // These frames are 5 s. The gap to the rock is 1.5 m, which takes the slow ship 3 s and the
    // fast one 0.75 s, so both arrive.
    for (int i = 0; i < 250; ++i) {
      engine.Frame();
      // Keeps the furthest point, because the ship may bounce back after the hit.
      reached = std::max(reached, shipObj->transform().position().z);
    }
    EXPECT_EQ(ship->HP(), c.hp) << "at " << c.speed << " m/s";
    // Its bow (4 m ahead) reached the rock's surface (0.5 m short of 46) and went no further.
    EXPECT_GT(reached, 41.4f);
    // The centre stops where the bow touches: 46 - 0.5 - 4 = 41.5.
    EXPECT_LT(reached, 41.6f);
    // Both objects are removed so that the next case has the river to itself.
    engine.DestroyImmediate(shipObj);
    engine.DestroyImmediate(rock);
  }
}

TEST_F(BoatsTest, TheFifthHitKillsAndLaterDamageIsIgnored) {
  StraightRiver();
  Configs();
  Ship* ship = MakeShip({0, 0, 40});
  engine.Frame();
  std::vector<std::pair<int, int>> changes;
  int deaths = 0;
  ship->hpChanged.Subscribe([&](int hp, int lost) { changes.emplace_back(hp, lost); });
  ship->Dead.Subscribe([&] {
    ++deaths;
    EXPECT_EQ(changes.size(), 5u);  // raised after the last change
  });
  SceneObject* rock = Rock(1);
  // Five hits of 1 use up exactly the 5 hit points, so the last one brings them to 0.
  for (int i = 0; i < 5; ++i) ship->OnCollisionEnter(Hit(rock, {2, 0, 0}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}));
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(ship->Alive);
  // Death lets the hull sink and switches its mover off, so a dead ship no longer drives on.
  EXPECT_TRUE(ship->flRBody->sinking);
  EXPECT_FALSE(ship->mover->enabled());
  // Damage can come from a collision or from a direct call, and after death both must be ignored:
  // no further change, no second death.
  ship->OnCollisionEnter(Hit(rock, {2, 0, 0}));
  ship->ApplyDamage(3);
  EXPECT_EQ(changes.size(), 5u);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ship->HP(), 0);
}

TEST_F(BoatsTest, OverkillCarriesTheFullDamageAndAnUndamagableShipNeverChanges) {
  StraightRiver();
  Configs();
  Ship* ship = MakeShip({0, 0, 40});
  Ship* sturdy = nullptr;
  {
    Ship* s = MakeShip({10, 0, 40});
    // Set before the first frame, so the ship already starts as undamagable.
    s->Damagable = false;
    sturdy = s;
  }
  engine.Frame();
  std::vector<std::pair<int, int>> changes;
  // Subscribed after the first frame, so the initial fill-up is not in the list.
  ship->hpChanged.Subscribe([&](int hp, int lost) { changes.emplace_back(hp, lost); });
  ship->ApplyDamage(2);
  ship->ApplyDamage(7);
  // Hit points are not held at 0 and the loss is not cut down: 5 - 2 = 3, then 3 - 7 = -4 with the
  // full 7 reported. Listeners have to cope with negative values.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 2}, {-4, 7}}));
  EXPECT_FALSE(ship->Alive);
  sturdy->ApplyDamage(100);
  // An undamagable ship reads 0 hit points although its maximum is 5, so whether a ship lives has
  // to be taken from Alive and not from HP.
  EXPECT_EQ(sturdy->HP(), 0);
  EXPECT_TRUE(sturdy->Alive);
  EXPECT_EQ(sturdy->GetMaxHP(), 5);
}

TEST_F(BoatsTest, TheFinishIsReportedOnce) {
  StraightRiver();
  Configs();
  Ship* ship = MakeShip({0, 0, 40});
  SceneObject* finishObj = engine.CreateObject("finish");
  auto* trigger = finishObj->AddComponent<platform::BoxCollider>();
  trigger->isTrigger = true;
  auto* finish = finishObj->AddComponent<FinishArea>();
  SceneObject* other = engine.CreateObject("other trigger");
  auto* otherTrigger = other->AddComponent<platform::BoxCollider>();
  engine.Frame();
  std::vector<FinishArea*> reached;
  ship->FinishReached.Subscribe([&](FinishArea* f) { reached.push_back(f); });
  // A trigger without a FinishArea on its object does not count as the finish.
  ship->OnTriggerEnter(*otherTrigger);
  EXPECT_TRUE(reached.empty());
  ship->OnTriggerEnter(*trigger);
  ship->OnTriggerEnter(*trigger);
  // The second entry into the same area is ignored, so the event is raised a single time.
  EXPECT_EQ(reached, std::vector<FinishArea*>{finish});
  EXPECT_TRUE(ship->finishReached);
  // Reaching the finish hands over to parking: the handler is switched on and told which area to
  // park in.
  EXPECT_TRUE(ship->parkingHandler->enabled());
  EXPECT_EQ(ship->parkingHandler->finish.get(), finish);
}

}  // namespace
}  // namespace Keelhart
