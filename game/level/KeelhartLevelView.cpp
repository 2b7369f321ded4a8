/*
 * Connects the boats, river, camera and health bar of a level with the levels controller. Start
 * finds the parts below the level's object, subscribes to their events and leaves both boats
 * paused; the controller's start event releases them, and the ship's Parked or Dead event ends the
 * level as a win or a loss. OnDestroy gives back the subscriptions through the tokens kept by
 * Start.
 */
#include "game/level/KeelhartLevelView.h"

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/floating/FloatingRigidbody.h"
#include "game/level/CameraFollow.h"
#include "game/level/FinishArea.h"
#include "game/level/ParkingHandler.h"
#include "game/levels_flow/KeelhartLevelsController.h"
#include "game/ui/HealthBar.h"
#include "game/ui/KeelhartCoreGameView.h"
#include "game/water/RiverWater.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart {

// Looked up on each use instead of being stored, and null when there is no game root; callers have
// to check.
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
  // A floating body does no water work without a river, so each one below the level is handed this
  // level's.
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
  // Both pauses must come before the controller block below: it may call OnPlay at once, and a
  // later pause would stop the boats again.
  s->Pause();
  t->Pause();
  if (KeelhartLevelsController* c = Controller()) {
    startToken_ = c->onStart.Subscribe([this] { OnPlay(); });
    // Built for a level already being played (a continue after a loss): under way at once.
    if (c->state() == CorvaneTools::ECSGame::Level::State::playing) OnPlay();
  }
}

void KeelhartLevelView::OnDestroy() {
  // The controller or the ship can be gone before the view; then there is nothing left to
  // unsubscribe from.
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

// Pauses the tug only: unlike in OnFinished, the ship is left as it is.
void KeelhartLevelView::DoLose() {
  if (KeelhartLevelsController* c = Controller()) c->DoLose();
  if (TugMover* t = tug.get()) t->Pause();
}

void KeelhartLevelView::OnFinished() {
  // The boats are stopped first, so the controller handles the win with both already paused.
  if (Ship* s = ship.get()) s->Pause();
  if (TugMover* t = tug.get()) t->Pause();
  if (KeelhartLevelsController* c = Controller()) c->DoWin();
}

}  // namespace Keelhart
