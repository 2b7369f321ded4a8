/*
 * Connects a level's scene objects to the levels controller and turns their events into a win or a
 * loss. Start finds the parts below this object, subscribes to the ship and the controller, and
 * pauses both boats; the controller's onStart then leads to OnPlay, which releases them. The
 * ship's Parked and Dead events end the level through OnFinished and DoLose. A loss stores how far
 * along the river the ship was, for the boats of a continued level.
 */
#include "game/levels/view/KeelhartLevelView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/ui/HealthBar.h"
#include "game/ui/KeelhartCoreGameView.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart {

// Null while there is no game root, so callers check the result.
KeelhartLevelsController* KeelhartLevelView::Controller() {
  CorvaneTools::ECSGame::GameRoot* r = CorvaneTools::ECSGame::GameRoot::instance;
  return r ? r->Get<KeelhartLevelsController>() : nullptr;
}

void KeelhartLevelView::Start() {
  platform::SceneObject& self = sceneObject();
  river = self.GetComponentInChildren<RiverWater>(true);
  tug = self.GetComponentInChildren<TugMover>(true);
  ship = self.GetComponentInChildren<Ship>(true);
  camera = self.GetComponentInChildren<HcUtils::CameraFollow>(true);
  Ship* s = ship.get();
  TugMover* t = tug.get();
  if (!s || !t) {
    // A level without both boats cannot be played; say which one is missing.
    platform::Log::Error(std::string("KeelhartLevelView '") + self.name() + "': no " + (s ? "TugMover" : "Ship") +
                         " below the level");
    return;
  }
  if (ParkingHandler* p = s->parkingHandler.get()) p->manualParking = manualParking;
  for (FloatingRigidbody* f : self.GetComponentsInChildren<FloatingRigidbody>(true)) f->riverWater = river.get();
  parkedToken_ = s->Parked.Subscribe([this] { OnFinished(); });
  deadToken_ = s->Dead.Subscribe([this] { DoLose(); });
  if (HcUtils::CameraFollow* c = camera.get()) {
    t->Init(c->camera.get());
    c->InitTargets({&t->sceneObject(), &s->sceneObject()});
  }
  if (KeelhartCoreGameView* view = KeelhartCoreGameView::instance())
    if (Swellmark::HealthBar* bar = view->shipHealth.get()) bar->Init(s);
  t->ship = &s->sceneObject();
  // Both boats are held before the controller is asked, because OnPlay may release them within
  // this same call.
  s->Pause();
  t->Pause();
  if (KeelhartLevelsController* c = Controller()) {
    startToken_ = c->onStart.Subscribe([this] { OnPlay(); });
    // Built for a level already being played (a continue after a loss): on from where the ship
    // broke, under way at once.
    const std::optional<float> from = c->TakeContinuePoint();
    if (c->state() == CorvaneTools::ECSGame::Level::State::playing) {
      // Placed before OnPlay, while both boats are still paused.
      if (from) PlaceBoatsAlongRiver(*from - kContinueBackOff);
      OnPlay();
    }
  }
}

void KeelhartLevelView::OnDestroy() {
  // The callbacks hold a bare `this`, so they must be gone before the view is.
  if (KeelhartLevelsController* c = Controller()) c->onStart.Unsubscribe(startToken_);
  if (Ship* s = ship.get()) {
    s->Parked.Unsubscribe(parkedToken_);
    s->Dead.Unsubscribe(deadToken_);
  }
  LevelView::OnDestroy();
}

void KeelhartLevelView::OnPlay() {
  if (Ship* s = ship.get()) s->UnPause();
  if (TugMover* t = tug.get()) t->UnPause();
}

void KeelhartLevelView::DoLose() {
  if (KeelhartLevelsController* c = Controller()) {
    // The distance is stored before the controller is told of the loss, so it is there for
    // whatever the loss sets off. Without a river line nothing is stored.
    const SplinePositioner* r = SplinePositioner::instance;
    if (Ship* s = ship.get(); s && r && r->HasSpline())
      c->SetContinuePoint(r->GetClosestPoint(s->transform().position()).totalDistance);
    c->DoLose();
  }
  if (TugMover* t = tug.get()) t->Pause();
}

void KeelhartLevelView::OnFinished() {
  if (Ship* s = ship.get()) s->Pause();
  if (TugMover* t = tug.get()) t->Pause();
  if (KeelhartLevelsController* c = Controller()) c->DoWin();
}

void KeelhartLevelView::PlaceBoatsAlongRiver(float alongRiver) {
  const SplinePositioner* r = SplinePositioner::instance;
  Ship* s = ship.get();
  TugMover* t = tug.get();
  if (!r || !r->HasSpline() || !s || !t) return;
  const float shipAt = r->GetClosestPoint(s->transform().position()).totalDistance;
  // Measured before either boat moves. With the ship spawned at 20 m, the tug at 8 and a wreck at
  // 100, `alongRiver` is 85: the ship goes to 85 and the tug, 12 behind, to 73. A wreck at 30
  // gives 15, which the clamp raises to 20.
  const float gap = shipAt - r->GetClosestPoint(t->transform().position()).totalDistance;
  const float to = std::clamp(alongRiver, shipAt, r->GetLength());
  auto place = [r](platform::Component& boat, float distance) {
    const SplinePositioner::SplinePointInfo at = r->GetPointAtDistance(distance);
    const glm::vec3 p(at.position.x, boat.transform().position().y, at.position.z);
    // Yaw only: a tangent along +z gives 0 degrees, along +x 90, and a slope in the river does not
    // tilt the boat.
    const glm::quat q = glm::angleAxis(std::atan2(at.tangent.x, at.tangent.z), glm::vec3(0, 1, 0));
    boat.transform().SetPosition(p);
    boat.transform().SetRotation(q);
    if (auto* body = boat.GetComponent<platform::Rigidbody>()) {
      body->SetPosition(p);
      body->SetRotation(q);
    }
  };
  place(*s, to);
  place(*t, std::max(0.0f, to - gap));
}

}  // namespace Keelhart
