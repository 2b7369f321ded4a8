/*
 * Measures each frame how far the ship still has to go and turns that into a count of seconds
 * without progress. Update decides whether the frame counts and passes the distance to Step, which
 * keeps the smallest distance accepted so far and the time since then. The stuck state is read
 * from that time alone, so Step needs nothing from the scene.
 */
#include "game/levels/flow/StuckWatch.h"

#include <glm/glm.hpp>
#include <optional>

#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "game/boats/Ship.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

float StuckWatch::Remaining(const Ship& ship, const FinishArea& finish) {
  const glm::vec3 at = ship.transform().position(), berth = finish.GetParkingPosition();
  if (const SplinePositioner* r = SplinePositioner::instance; r && r->HasSpline()) {
    // The berth stays where it is: found on the river once.
    if (!berthAlong_) berthAlong_ = r->GetClosestPoint(berth).totalDistance;
    // With the berth 400 m along the river and the ship at 150 m, 250 m remain; past the berth the
    // result is negative.
    return *berthAlong_ - r->GetClosestPointUnrotated(at).totalDistance;
  }
  // Height is left out, so bobbing on the water doesn't count as distance.
  return glm::length(glm::vec2(berth.x - at.x, berth.z - at.z));
}

void StuckWatch::OnDestroy() {
  // A newer watch may already have taken the slot, and the old one must not clear it.
  if (instance_ == this) instance_ = nullptr;
}

void StuckWatch::Step(float remaining, float dt, bool counting) {
  if (!counting) {
    watching_ = false;
    stalled_ = 0;
    return;
  }
  // The best distance moves only on real progress: from 100, a step to 99.6 still adds stalled
  // time, while 99.4 becomes the new best. Small gains therefore add up, and drifting back never
  // raises the best.
  if (!watching_ || remaining < best_ - kProgressMetres) {
    watching_ = true;
    best_ = remaining;
    stalled_ = 0;
    return;
  }
  stalled_ += dt;
}

void StuckWatch::Update() {
  const KeelhartLevelView* view = GetComponent<KeelhartLevelView>();
  const Ship* ship = view ? view->ship.get() : nullptr;
  const FinishArea* finish = view ? view->finish.get() : nullptr;
  const KeelhartLevelsController* levels = KeelhartLevelView::Controller();
  const ParkingHandler* parking = ship ? ship->parkingHandler.get() : nullptr;
  const bool counting = ship && finish && levels && ship->Alive && !ship->finishReached &&
                        levels->state() == CorvaneTools::ECSGame::Level::State::playing &&
                        !(parking && (parking->parking || parking->gliding()));
  // Counting implies that ship and finish are both set, so they are dereferenced only then.
  Step(counting ? Remaining(*ship, *finish) : 0.0f, sceneObject().engine().deltaTime(), counting);
}

}  // namespace Keelhart
