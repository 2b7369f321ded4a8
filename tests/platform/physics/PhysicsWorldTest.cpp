/*
 * Tests how rigid bodies, colliders and contact callbacks behave when a Bullet-based physics world
 * is stepped by engine frames. The fixture's frame length of 0.02 s makes one frame one physics
 * step, so the expected speeds and positions can be worked out by counting frames. Tests build
 * scene objects, run frames, then read poses back from the transform or the body, and callbacks
 * from a recording component. Further tests switch objects in and out of the simulation, create
 * and end the world around living bodies, and compare two runs bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {

// Counts every contact callback its object receives, by kind and by the other collider's object.
struct Recorder : Component {
  // Holds kind and name in order of arrival, so comparing the whole list proves both the order and
  // that nothing came twice.
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("collision " + c.collider->sceneObject().name());
    // Copied so that a test can read the contacts after the frame; the pointers inside are not
    // owned and need their objects alive.
    collisions.push_back(c);
  }
  void OnTriggerEnter(Collider& o) override { events.push_back("enter " + o.sceneObject().name()); }
  // Stays repeat while an overlap lasts, so they are counted apart and leave the event list to
  // enter and exit.
  void OnTriggerStay(Collider& o) override { ++stays[o.sceneObject().name()]; }
  void OnTriggerExit(Collider& o) override { events.push_back("exit " + o.sceneObject().name()); }
  std::map<std::string, int> stays;
};

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  PhysicsWorld world{engine};

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
  // The slab is 1 high and centred at -0.5, so its top is at y = 0 and a unit box rests on it with
  // its centre at 0.5.
  SceneObject* Ground() {
    SceneObject* g = engine.CreateObject("ground");
    g->transform().localPosition = {0, -0.5f, 0};
    g->AddComponent<BoxCollider>()->size = {50, 1, 50};
    return g;
  }
  // The collider is there before the body is added, so the body has to find a shape that already
  // exists on its object. Box and sphere both reach 0.5 from the centre.
  Rigidbody* Body(const std::string& name, glm::vec3 pos, float mass = 1, bool sphere = false) {
    SceneObject* o = engine.CreateObject(name);
    o->transform().localPosition = pos;
    if (sphere)
      o->AddComponent<SphereCollider>()->radius = 0.5f;
    else
      o->AddComponent<BoxCollider>();
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

TEST_F(PhysicsTest, FreeFallFollowsGravityStepByStep) {
  Rigidbody* rb = Body("ball", {0, 100, 0}, 2, true);
  // Fifty steps of 0.02 s make one second, hence a speed of 9.81.
  Frames(50);
  // Bullet integrates velocity first, then position: after n steps y drops by g·dt²·n(n+1)/2.
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  // The sum gives a drop of 9.81 * 0.0004 * 1275 = 5.003, not the 4.905 of the continuous formula;
  // the tolerance of 0.001 tells the two apart.
  EXPECT_NEAR(rb->position().y, 100 - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
  EXPECT_EQ(rb->transform().position().x, 0.0f);

  world.SetGravity({0, 0, 0});
  const float y = rb->position().y;
  // Switching gravity off does not take away the speed already gained, so it is cleared before
  // checking that the ball stays put.
  rb->SetVelocity({0, 0, 0});
  Frames(10);
  EXPECT_FLOAT_EQ(rb->position().y, y);
  EXPECT_FLOAT_EQ(rb->transform().position().y, y);
  EXPECT_EQ(Physics::gravity(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, BodyWithoutGravityFloatsAndBodyOnGroundRests) {
  Ground();
  Rigidbody* box = Body("box", {0, 3, 0});
  Rigidbody* floater = Body("floater", {5, 3, 0});
  floater->SetUseGravity(false);
  // The box falls 2.5 m in about 0.7 s; the rest of the three seconds lets it settle.
  Frames(150);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(box->velocity()), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(floater->transform().position().y, 3.0f);
}

TEST_F(PhysicsTest, ForceModesScaleWithMassOrIgnoreIt) {
  world.SetGravity({0, 0, 0});
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // velocity after one step of a push of 10 along x
  };
  // Only Impulse and Force divide by mass, and only Acceleration and Force scale with the step:
  // for mass 4, an impulse gives 10 / 4 = 2.5, an acceleration 10 * 0.02 = 0.2 and a force 0.2 / 4
  // = 0.05.
  const Case cases[] = {
      {ForceMode::VelocityChange, 1, 10},   {ForceMode::VelocityChange, 4, 10}, {ForceMode::Impulse, 4, 2.5f},
      {ForceMode::Acceleration, 4, 10 * 0.02f}, {ForceMode::Force, 4, 10 * 0.02f / 4},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = Body("b", {0, 0, 0}, c.mass);
    rb->AddForce({10, 0, 0}, c.mode);
    Frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
    // Each case starts at the origin, so the old body must be gone before the next one, or their
    // contact would change the measured speed.
    engine.DestroyImmediate(&rb->sceneObject());
  }
  Rigidbody* still = Body("kin", {0, 0, 0});
  still->SetKinematic(true);
  // A velocity change would move a dynamic body of whatever mass, so staying at zero shows that a
  // kinematic body ignores pushes.
  still->AddForce({10, 0, 0}, ForceMode::VelocityChange);
  Frames(1);
  EXPECT_EQ(still->transform().position(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, ForceAtAPointAlsoTurns) {
  world.SetGravity({0, 0, 0});
  Rigidbody* rb = Body("b", {0, 0, 0});
  // Pushing along z at a point 1 m out on x gives a turning moment about the y axis besides the
  // forward motion.
  rb->AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  Frames(1);
  EXPECT_GT(rb->velocity().z, 0.0f);
  EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);
}

TEST_F(PhysicsTest, KinematicSwitchingStopsAndResumesSimulation) {
  Ground();
  Rigidbody* rb = Body("box", {0, 5, 0});
  rb->SetKinematic(true);
  Frames(25);
  EXPECT_FLOAT_EQ(rb->transform().position().y, 5.0f);

  // A kinematic body moved through its transform pushes a dynamic one out of the way.
  Rigidbody* pushed = Body("pushed", {2, 0.5f, 0});
  rb->transform().localPosition = {-2, 0.5f, 0};
  Frames(5);
  // Fifty moves of 0.1 take the pusher from x = -2 to 3, past the other box's start at 2, so that
  // box can only end beyond 3 by being pushed.
  for (int i = 0; i < 50; ++i) {
    rb->transform().localPosition.x += 0.1f;
    engine.Frame();
  }
  EXPECT_GT(pushed->transform().position().x, 3.0f);
  // The transform drives a kinematic body, so the contact with the pushed box must not hold it
  // back.
  EXPECT_NEAR(rb->transform().position().x, 3.0f, 1e-4f);

  rb->SetKinematic(false);
  // Once the body is dynamic again, writing the transform is a teleport, and it falls from there.
  // The check on x shows that no sideways speed from the pushing is left over.
  rb->transform().localPosition = {-10, 5, 0};
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb->transform().position().x, -10.0f, 0.01f);

  rb->SetKinematic(true);
  // SetPosition must move a kinematic body too, and the body must then stay at the new height.
  rb->SetPosition({-10, 4, 0});
  Frames(10);
  EXPECT_FLOAT_EQ(rb->transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, TeleportsThroughTheBodyOrTheTransform) {
  world.SetGravity({0, 0, 0});
  Rigidbody* rb = Body("b", {0, 0, 0});
  rb->SetVelocity({1, 0, 0});
  rb->SetPosition({10, 0, 0});
  rb->SetRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
  // The teleport keeps the velocity of 1 m/s, so this step adds 0.02 to the new x of 10.
  Frames(1);
  EXPECT_NEAR(rb->position().x, 10.02f, 1e-4f);
  // Two unit quaternions with a dot product of 1 are the same rotation.
  EXPECT_NEAR(glm::dot(rb->rotation(), glm::angleAxis(0.5f, glm::vec3(0, 1, 0))), 1.0f, 1e-5f);
  // Writing the transform replaces the whole position, x included, so after one more step x is
  // 0.02 and not 10.04.
  rb->transform().localPosition = {0, 7, 0};
  Frames(1);
  EXPECT_NEAR(rb->position().y, 7.0f, 1e-5f);
  EXPECT_NEAR(rb->position().x, 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, TriggerReportsEnterStayExitOnceEach) {
  SceneObject* zone = engine.CreateObject("zone");
  auto* trigger = zone->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {2, 2, 2};
  auto* zoneLog = zone->AddComponent<Recorder>();

  Rigidbody* rb = Body("boat", {-5, 0, 0});
  rb->SetKinematic(true);
  auto* boatLog = rb->sceneObject().AddComponent<Recorder>();
  // Through the zone at 0.1 per step: inside for roughly x in [-1.5, 1.5].
  for (int i = 0; i < 100; ++i) {
    rb->transform().localPosition.x += 0.1f;
    engine.Frame();
  }
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter boat", "exit boat"}));
  EXPECT_EQ(boatLog->events, (std::vector<std::string>{"enter zone", "exit zone"}));
  // An overlap about 3 m long at 0.1 per step gives about 30 stays; the bounds leave room for
  // contact margins at both ends.
  EXPECT_GT(zoneLog->stays["boat"], 25);
  EXPECT_LT(zoneLog->stays["boat"], 40);
  // Both sides of an overlap must be told equally often.
  EXPECT_EQ(boatLog->stays["zone"], zoneLog->stays["boat"]);
  EXPECT_TRUE(zoneLog->collisions.empty());
  // The pair has to be forgotten after the exit, or it would stay in the world's books for good.
  EXPECT_EQ(world.activePairCount(), 0u);
}

TEST_F(PhysicsTest, TriggerOnAMovingBodySeesStaticColliders) {
  Ground();
  Rigidbody* rb = Body("sensor", {0, 3, 0});
  rb->sceneObject().GetComponent<BoxCollider>()->isTrigger = true;
  // Without gravity and kinematic, the sensor moves only when the test writes its transform.
  rb->SetUseGravity(false);
  rb->SetKinematic(true);
  auto* log = rb->sceneObject().AddComponent<Recorder>();
  Frames(3);
  EXPECT_TRUE(log->events.empty());
  // At 0.2 the lower face is at -0.3, inside the ground. Three frames of overlap must still give a
  // single enter.
  rb->transform().localPosition.y = 0.2f;
  Frames(3);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter ground"}));
}

TEST_F(PhysicsTest, DisablingATriggerMidOverlapReportsExit) {
  SceneObject* zone = engine.CreateObject("zone");
  auto* trigger = zone->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  auto* zoneLog = zone->AddComponent<Recorder>();
  Rigidbody* rb = Body("boat", {0, 0, 0});
  rb->SetKinematic(true);
  Frames(3);
  ASSERT_EQ(zoneLog->events, (std::vector<std::string>{"enter boat"}));
  // The boat's collider is switched off while the zone stays on and nothing moves, so the exit has
  // to come from the collider leaving the simulation and must still carry the boat's name.
  rb->sceneObject().GetComponent<BoxCollider>()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter boat", "exit boat"}));
  rb->sceneObject().GetComponent<BoxCollider>()->SetEnabled(true);
  // Coming back inside the zone counts as a new overlap, so a second enter follows.
  Frames(2);
  EXPECT_EQ(zoneLog->events.back(), "enter boat");
}

TEST_F(PhysicsTest, CollisionEnterCarriesImpactVelocityAndContacts) {
  Ground();
  auto* groundLog = engine.FindRoot("ground")->AddComponent<Recorder>();
  Rigidbody* ball = Body("ball", {0, 5.5f, 0}, 1, true);
  auto* ballLog = ball->sceneObject().AddComponent<Recorder>();
  Frames(150);  // falls 5 m, bounces a little, comes to rest

  // Checked with ASSERT because the lines below index the first entry.
  ASSERT_EQ(ballLog->collisions.size(), 1u) << "a resting contact must not enter again";
  ASSERT_EQ(groundLog->collisions.size(), 1u);
  const Collision& c = ballLog->collisions[0];
  // The ball's lowest point starts 5 m above the ground, so it lands at about 9.9 m/s. The
  // tolerance of 0.3 covers the speed gained in one step, about 0.2.
  const float impact = std::sqrt(2 * 9.81f * 5.0f);
  // Relative velocity is the receiver's own minus the other's: the falling ball sees -9.9, the
  // ground sees +9.9.
  EXPECT_NEAR(c.relativeVelocity.y, -impact, 0.3f);
  EXPECT_NEAR(c.relativeVelocity.x, 0.0f, 1e-4f);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.collider, engine.FindRoot("ground")->GetComponent<Collider>());
  ASSERT_FALSE(c.contacts.empty());
  // Contact normals point from the other collider towards the receiver, so up for the ball and
  // down for the ground.
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_LT(c.contacts[0].separation, 1e-3f);

  const Collision& g = groundLog->collisions[0];
  EXPECT_NEAR(g.relativeVelocity.y, impact, 0.3f);
  EXPECT_EQ(g.rigidbody, ball);
  EXPECT_NEAR(g.contacts[0].normal.y, -1.0f, 1e-3f);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheBodyAndReportToIt) {
  Ground();
  SceneObject* boat = engine.CreateObject("boat");
  boat->transform().localPosition = {0, 3, 0};
  auto* log = boat->AddComponent<Recorder>();
  Rigidbody* rb = boat->AddComponent<Rigidbody>();
  // The hull is added after the body exists, so the collider must join a body further up the
  // hierarchy at run time.
  SceneObject* hull = engine.CreateObject("hull", boat);
  hull->transform().localPosition = {0, -1, 0};
  hull->AddComponent<BoxCollider>()->size = {2, 0.5f, 2};
  Frames(100);
  // The hull, one metre below the body's origin, rests on the ground.
  EXPECT_NEAR(rb->transform().position().y, 1.25f, 0.03f);
  EXPECT_EQ(hull->GetComponent<Collider>()->attachedRigidbody(), rb);
  ASSERT_EQ(log->collisions.size(), 1u);
  // The callback arrives on the boat, so thisCollider is what tells which part of it was hit.
  EXPECT_EQ(log->collisions[0].contacts[0].thisCollider, hull->GetComponent<Collider>());
}

TEST_F(PhysicsTest, CollidersAndBodiesSwitchOnAndOffAtRunTime) {
  SceneObject* ground = Ground();
  Rigidbody* rb = Body("box", {0, 0.5f, 0});
  Frames(20);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);

  // The box is resting on this collider, so it must start to fall once its support is gone.
  ground->GetComponent<BoxCollider>()->SetEnabled(false);
  Frames(40);
  EXPECT_LT(rb->transform().position().y, -0.5f);

  // Out of the simulation the body keeps its pose and velocity and takes them back in.
  rb->SetEnabled(false);
  // Read while the body is out of the simulation, to be compared exactly after it returns.
  const glm::vec3 v = rb->velocity();
  const float y = rb->transform().position().y;
  Frames(20);
  EXPECT_FLOAT_EQ(rb->transform().position().y, y);
  // With its body switched off the collider no longer belongs to any body, even though both sit on
  // the same object.
  EXPECT_EQ(rb->sceneObject().GetComponent<Collider>()->attachedRigidbody(), nullptr);
  rb->SetEnabled(true);
  EXPECT_EQ(rb->velocity(), v);
  Frames(1);
  EXPECT_LT(rb->position().y, y);

  // Deactivating the whole object takes body and collider out; reactivating brings both back.
  rb->sceneObject().SetActive(false);
  EXPECT_EQ(world.bodyCount(), 0u);
  rb->sceneObject().SetActive(true);
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(rb->sceneObject().GetComponent<Collider>()->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, ABodyWhoseObjectIsHiddenDuringItsActivationStaysOutOfTheWorld) {
  // A component ahead of the body hides the object (or its parent) from Awake or OnEnable.
  struct Hider : Component {
    SceneObject* target = nullptr;
    bool inAwake = false, armed = true;
    void Awake() override {
      if (inAwake) Hide();
    }
    void OnEnable() override {
      if (!inAwake) Hide();
    }
    // Fires only once, so that the later activation in the test goes through.
    void Hide() {
      if (std::exchange(armed, false)) target->SetActive(false);
    }
  };
  for (bool inAwake : {false, true}) {
    for (bool hideParent : {false, true}) {
      SCOPED_TRACE(std::string(inAwake ? "Awake" : "OnEnable") + (hideParent ? " hides the parent" : " hides itself"));
      SceneObject* parent = engine.CreateObject("parent");
      // Built under an inactive parent, so that Awake and OnEnable wait until the hider has its
      // target and mode set.
      parent->SetActive(false);
      SceneObject* o = engine.CreateObject("box", parent);
      o->transform().localPosition = {0, 5, 0};
      auto* hider = o->AddComponent<Hider>();
      hider->inAwake = inAwake;
      hider->target = hideParent ? parent : o;
      o->AddComponent<BoxCollider>();
      auto* rb = o->AddComponent<Rigidbody>();
      parent->SetActive(true);
      EXPECT_FALSE(o->activeInHierarchy());
      EXPECT_FALSE(rb->isSimulated());
      EXPECT_EQ(world.bodyCount(), 0u);
      Frames(10);
      EXPECT_EQ(o->transform().position().y, 5.0f) << "an inactive body must not fall";

      // Only one of the two was hidden; activating both covers either case.
      parent->SetActive(true);
      o->SetActive(true);
      EXPECT_TRUE(rb->isSimulated());
      EXPECT_EQ(world.bodyCount(), 1u);
      Frames(10);
      EXPECT_LT(o->transform().position().y, 5.0f);
      // Takes the box along with its parent, so the next round starts from an empty world.
      engine.DestroyImmediate(parent);
      EXPECT_EQ(world.bodyCount(), 0u);
    }
  }
}

TEST_F(PhysicsTest, DestroyingTheBodyLeavesItsCollidersStatic) {
  Rigidbody* rb = Body("box", {0, 0.5f, 0});
  Collider* col = rb->sceneObject().GetComponent<Collider>();
  // Only the body component goes; its collider stays on the object. There is no ground here, so
  // the second box can come to rest only if that collider is now static: top at 1.0 plus 0.5 gives
  // 1.5.
  engine.Destroy(rb);
  EXPECT_EQ(col->attachedRigidbody(), nullptr);
  Rigidbody* falling = Body("falling", {0, 3, 0});
  Frames(100);
  EXPECT_NEAR(falling->transform().position().y, 1.5f, 0.03f);
}

TEST_F(PhysicsTest, ChangedShapeIsPickedUpBeforeTheNextStep) {
  SceneObject* ground = Ground();
  Rigidbody* rb = Body("box", {0, 5, 0});
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
  // A height of 3 around -0.5 puts the ground's top at 1.0, and the box now has a half height of
  // 1, so it must rest at 2.0.
  ground->GetComponent<BoxCollider>()->size = {50, 3, 50};
  rb->sceneObject().GetComponent<BoxCollider>()->size = {1, 2, 1};
  // Lifts the box so that its lower face is at 2, clear of the raised ground, and it does not
  // start inside it.
  rb->transform().localPosition.y = 3;
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 2.0f, 0.03f);
}

TEST_F(PhysicsTest, StaticMeshColliderCarriesBodies) {
  auto mesh = std::make_shared<MeshData>();
  mesh->positions = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
  // Positions 0 to 3 make a flat square at y = 0 out of the first two triangles; indices 7 to 9
  // have no positions behind them.
  mesh->indices = {0, 1, 2, 0, 2, 3, 7, 8, 9};  // the last triangle is out of range and skipped
  SceneObject* floor = engine.CreateObject("floor");
  floor->AddComponent<MeshCollider>()->SetMesh(mesh);
  Rigidbody* rb = Body("ball", {0, 3, 0}, 1, true);
  Frames(100);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ExceptionInACallbackIsLoggedAndOthersStillRun) {
  struct Thrower : Component {
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
  };
  Ground();
  Rigidbody* ball = Body("ball", {0, 1, 0}, 1, true);
  // Added ahead of the recorder on the same object, so the recorder's entry shows that the
  // exception did not end the round of callbacks.
  ball->sceneObject().AddComponent<Thrower>();
  auto* log = ball->sceneObject().AddComponent<Recorder>();
  int errors = 0;
  auto token = Log::messageReceived().Subscribe([&](const std::string& m, const std::string&, LogType) {
    if (m.find("boom") != std::string::npos) ++errors;
  });
  // Mutes the console only; the subscriber above still gets the messages.
  Log::SetConsoleEnabled(false);
  Frames(60);
  Log::SetConsoleEnabled(true);
  // The handler refers to a local counter, so it must be removed before the test ends.
  Log::messageReceived().Unsubscribe(token);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(log->collisions.size(), 1u);
}

TEST(PhysicsWorldLifetime, WorldTakesInExistingBodiesAndLetsThemGo) {
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  SceneObject* o = engine.CreateObject("box");
  o->AddComponent<BoxCollider>();
  Rigidbody* rb = o->AddComponent<Rigidbody>();
  rb->SetVelocity({1, 0, 0});
  // Without a world the velocity is kept but nothing applies it, so the box stays at the origin.
  engine.Frame();
  EXPECT_EQ(o->transform().position(), glm::vec3(0.0f));  // no world yet
  {
    PhysicsWorld world(engine);
    EXPECT_EQ(PhysicsWorld::For(engine), &world);
    EXPECT_TRUE(rb->isSimulated());
    EXPECT_EQ(o->GetComponent<Collider>()->attachedRigidbody(), rb);
    // An engine takes one world at a time; the second constructor throws and the first stays in
    // use, as the next frame shows.
    EXPECT_THROW(PhysicsWorld second(engine), std::logic_error);
    engine.Frame();
    // The velocity set before the world existed is taken in with the body: 1 m/s for one step is
    // 0.02 m.
    EXPECT_NEAR(rb->position().x, 0.02f, 1e-5f);
  }
  EXPECT_FALSE(rb->isSimulated());
  EXPECT_EQ(PhysicsWorld::For(engine), nullptr);
  engine.Frame();
  // The box stays where the last step put it, as nothing moves it once the world is gone.
  EXPECT_NEAR(o->transform().position().x, 0.02f, 1e-5f);
}

TEST(PhysicsWorldLifetime, HostOwnsTheWorldOfItsScene) {
  Engine engine{EngineDef{.fixedFrameDelta = 0.02}};
  SceneObject* host = engine.CreateObject("physics");
  host->AddComponent<PhysicsWorldHost>();
  ASSERT_NE(PhysicsWorld::For(engine), nullptr);
  SceneObject* o = engine.CreateObject("ball");
  o->AddComponent<SphereCollider>();
  o->AddComponent<Rigidbody>();
  engine.Frame();
  EXPECT_LT(o->GetComponent<Rigidbody>()->position().y, 0.0f);
  // The world lives as long as the host component; the ball outlives it and merely drops out of
  // the simulation.
  engine.DestroyImmediate(host);
  EXPECT_EQ(PhysicsWorld::For(engine), nullptr);
  EXPECT_FALSE(o->GetComponent<Rigidbody>()->isSimulated());
}

// Runs a small pile of boxes and returns every drawn and physics pose, bit for bit.
std::vector<float> RunPile(double frameDelta) {
  Engine engine{EngineDef{.fixedFrameDelta = frameDelta}};
  PhysicsWorld world(engine);
  SceneObject* g = engine.CreateObject("ground");
  g->transform().localPosition = {0, -0.5f, 0};
  g->AddComponent<BoxCollider>()->size = {50, 1, 50};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 6; ++i) {
    SceneObject* o = engine.CreateObject("box" + std::to_string(i));
    // Centres are 1.1 apart for boxes 1 high, so they start with gaps of 0.1. The shifts and
    // growing turns make the contacts uneven, which gives the solver real work.
    o->transform().localPosition = {0.3f * static_cast<float>(i % 2), 0.6f + 1.1f * static_cast<float>(i), 0.1f * static_cast<float>(i)};
    o->transform().localRotation = glm::angleAxis(0.2f * static_cast<float>(i), glm::vec3(0, 1, 0));
    o->AddComponent<BoxCollider>();
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 200; ++i) engine.Frame();
  std::vector<float> out;
  for (Rigidbody* rb : bodies) {
    glm::vec3 p = rb->transform().position();
    glm::quat q = rb->transform().rotation();
    glm::vec3 pp = rb->position(), v = rb->velocity();
    // Thirteen values per box: drawn position and rotation, then the body's position and velocity.
    // A reported index divided by 13 gives the box, so value 13 is the x of the second one.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, pp.x, pp.y, pp.z, v.x, v.y, v.z});
  }
  return out;
}

TEST(PhysicsDeterminism, IdenticalRunsGiveIdenticalTransforms) {
  for (double frameDelta : {0.02, 1.0 / 60.0}) {
    const std::vector<float> a = RunPile(frameDelta);
    const std::vector<float> b = RunPile(frameDelta);
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance on purpose, since the same input must give the very same bits.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "value " << i << " at frame delta " << frameDelta;
  }
}

}  // namespace
