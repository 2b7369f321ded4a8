/*
 * Checks when a ship counts as parked and how the parking handler brings it onto the parking
 * point. The fixture adds a finish with a trigger box to the boats' fixture, and tests either
 * place the ship themselves or let physics report the trigger. With manual parking the handler
 * waits until the ship is close enough and then glides; otherwise the glide begins on reaching the
 * finish. Both ways end on the point with the handler switched off.
 */
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "game/boats/Ship.h"
#include "game/boats/ShipMover.h"
#include "game/boats/ShipSkin.h"
#include "game/boats/ShipView.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/ParkingHandler.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/boats/BoatFixture.h"

namespace Keelhart {
namespace {

using platform::SceneObject;

class ParkingTest : public testing::BoatFixture {
 protected:
  FinishArea* finish = nullptr;
  platform::BoxCollider* finishTrigger = nullptr;


  // A finish whose parking point is at (0, 0, 100), facing +z.
  void Finish() {
    SceneObject* f = engine.CreateObject("finish");
    f->transform().localPosition = {0, 0, 100};
    finishTrigger = f->AddComponent<platform::BoxCollider>();
    finishTrigger->isTrigger = true;
    // Centred on the finish, the box reaches from x -10 to 10 and from z 85 to 115, so a ship made
    // at (4, 0, 95) starts inside it.
    finishTrigger->size = {20, 4, 30};
    finish = f->AddComponent<FinishArea>();
    SceneObject* point = engine.CreateObject("parking point", f);
    point->transform().localPosition = {0, 3, 0};  // its height does not count
    finish->parkingPoint = point;
  }
};

TEST_F(ParkingTest, ParkedWithinOneAndAHalfMetresAndTenDegrees) {
  StraightRiver();
  Finish();
  SceneObject* s = engine.CreateObject("probe");
  struct Case {
    float offset, degrees;
    bool parked;
  };
  // Both limits are exclusive: 1.49 m with 9.9 degrees passes, while exactly 1.5 m fails even when
  // straight and exactly 10 degrees fails even when centred. The angle counts the same to either
  // side.
  const Case cases[] = {{1.49f, 9.9f, true}, {1.5f, 0, false}, {0, 10.0f, false}, {1.49f, -9.9f, true}, {0, 0, true}};
  for (const Case& c : cases) {
    // Offset sideways and tilted a little: the tilt and the height do not count.
    s->transform().SetPositionAndRotation({c.offset, 2, 100},
                                          glm::angleAxis(glm::radians(c.degrees), glm::vec3(0, 1, 0)) *
                                              glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0)));
    // If the tilt counted, 9.9 and 5 degrees would combine to about 11 and the ship would be
    // refused.
    EXPECT_EQ(finish->IsShipParked(s->transform()), c.parked) << c.offset << " m, " << c.degrees << " degrees";
  }
}

TEST_F(ParkingTest, ManualParkingWaitsForThePlayerThenGlides) {
  StraightRiver();
  Configs();
  Finish();
  Ship* ship = MakeShip({0, 0, 90}, true);
  engine.Frame();
  int parked = 0;
  ship->Parked.Subscribe([&] { ++parked; });
  // Called by hand, like the stays below, so the test decides where the ship is when the handler
  // looks.
  ship->OnTriggerEnter(*finishTrigger);
  EXPECT_FLOAT_EQ(ship->mover->MaxSpeed, 0);  // the ship's own drive is off
  ParkingHandler& handler = *ship->parkingHandler;
  // Exactly 1.5 m away is not parked yet, so the handler keeps waiting; one centimetre closer
  // starts the glide.
  shipObj->transform().SetPosition({1.5f, 0, 100});
  handler.OnTriggerStay(*finishTrigger);
  EXPECT_TRUE(handler.parking);
  EXPECT_FALSE(handler.gliding());
  shipObj->transform().SetPosition({1.49f, 0, 100});
  handler.OnTriggerStay(*finishTrigger);
  EXPECT_FALSE(handler.parking);
  EXPECT_TRUE(handler.gliding());
  // 100 frames of 0.02 s make up the two seconds of the glide, and two more leave room for the
  // report.
  Frames(102);
  EXPECT_EQ(parked, 1);
  EXPECT_FALSE(handler.enabled());
  const glm::vec3 p = shipObj->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.z, 100, 1e-4f);
}

TEST_F(ParkingTest, AutomaticParkingTakesTwoSecondsAndAFrameWithCollidersOff) {
  StraightRiver();
  Configs();
  Finish();
  // Inside the finish trigger from the start: the first physics step reports it.
  Ship* ship = MakeShip({4, 0, 95}, false);
  // -1 means that the event has not come yet.
  long long finishFrame = -1, parkedFrame = -1;
  ship->FinishReached.Subscribe([&](FinishArea*) { finishFrame = engine.frameCount(); });
  ship->Parked.Subscribe([&] { parkedFrame = engine.frameCount(); });
  engine.Frame();
  ASSERT_EQ(finishFrame, 1);
  // With the collider and the floating body off and the rigid body kinematic, forces and hits do
  // not disturb the glide.
  EXPECT_FALSE(shipObj->GetComponent<platform::Collider>()->enabled());
  EXPECT_FALSE(ship->flRBody->enabled());
  EXPECT_TRUE(shipObj->GetComponent<platform::Rigidbody>()->isKinematic());
  std::vector<int> lost;
  ship->hpChanged.Subscribe([&](int, int l) { lost.push_back(l); });
  // The cap of 120 frames ends the loop if the report does not come; parkedFrame then stays -1 and
  // the next check fails.
  for (int i = 0; i < 120 && parkedFrame < 0; ++i) engine.Frame();
  // 100 frames of 0.02 s from the finish frame on, and the report in the frame after them.
  EXPECT_EQ(parkedFrame - finishFrame, 100);
  EXPECT_TRUE(lost.empty());
  EXPECT_FALSE(ship->parkingHandler->enabled());
  const glm::vec3 p = shipObj->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_NEAR(p.z, 100, 1e-4f);
}

}  // namespace
}  // namespace Keelhart
