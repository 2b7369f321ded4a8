/*
 * Measures, once per frame, whether the ship and the tug fall inside the level camera's view and
 * how fast that camera rotates, then turns the sums into JSON. Sample reaches ship, tug and camera
 * through the level view, projects the boats with BoatFraming::Of and adds the result to two
 * tallies: one for the whole run, one for the current level index. The turn rate needs the
 * rotation kept from the sample before, so a frame that can't be measured clears it.
 */
#include "app/CameraReport.h"

#include <algorithm>
#include <cmath>

#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels/view/CameraFollow.h"
#include "game/levels/view/KeelhartLevelView.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace Keelhart::app {
namespace {

// A point behind the camera can still project to x and y within range, so a depth of zero or less
// is refused.
bool Inside(const glm::vec3& viewport, float lowX, float highX, float lowY, float highY) {
  return viewport.z > 0 && viewport.x >= lowX && viewport.x <= highX && viewport.y >= lowY && viewport.y <= highY;
}

double Fraction(long long part, long long whole) { return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0; }

}  // namespace

BoatFraming BoatFraming::Of(const platform::Camera& camera, const glm::vec3& ship, const glm::vec3& tug) {
  const glm::vec3 s = camera.WorldToViewportPoint(ship), t = camera.WorldToViewportPoint(tug);
  // The margin of 0.05 leaves 0.05..0.95 on both axes. A ship at y = 0.70 counts as visible, yet
  // lies above the lower two thirds, which end at about 0.667.
  constexpr float lo = kMargin, hi = 1.0f - kMargin;
  BoatFraming f;
  f.bothVisible = Inside(s, lo, hi, lo, hi) && Inside(t, lo, hi, lo, hi);
  f.shipInLowerTwoThirds = Inside(s, 0.0f, 1.0f, 0.0f, 2.0f / 3.0f);
  return f;
}

float CameraReport::TurnDegrees(const glm::quat& from, const glm::quat& to) {
  // The vector part of the difference gives small angles precisely, where acos would not.
  const glm::quat d = glm::inverse(from) * to;
  // This length is the sine of half the angle: a quarter turn gives 0.7071, asin 45 degrees,
  // doubled 90. Rounding can push it just above 1, where asin returns NaN, hence the cap.
  const float s = std::min(1.0f, glm::length(glm::vec3(d.x, d.y, d.z)));
  return glm::degrees(2.0f * std::asin(s));
}

void CameraReport::Tally::Add(const BoatFraming& f, std::optional<float> turn) {
  ++playing;
  bothVisible += f.bothVisible;
  shipLower += f.shipInLowerTwoThirds;
  if (turn) maxTurn = std::max(maxTurn, *turn);
}

nlohmann::json CameraReport::Tally::Json() const {
  return {{"playingFrames", playing},
          {"bothBoatsVisible", Fraction(bothVisible, playing)},
          {"shipInLowerTwoThirds", Fraction(shipLower, playing)},
          {"maxTurnDegPerSec", maxTurn}};
}

void CameraReport::Sample(const platform::Engine& engine) {
  const KeelhartRoot* root = KeelhartRoot::instance;
  const bool playing = root && root->levels && root->levels->state() == CorvaneTools::ECSGame::Level::State::playing;
  if (playing && !view_) view_ = engine.FindObjectOfType<KeelhartLevelView>();
  const KeelhartLevelView* view = view_.get();
  const Ship* ship = view ? view->ship.get() : nullptr;
  const TugMover* tug = view ? view->tug.get() : nullptr;
  const HcUtils::CameraFollow* follow = view ? view->camera.get() : nullptr;
  platform::Camera* camera = follow ? follow->camera.get() : nullptr;
  if (!playing || !ship || !tug || !camera) {
    // Without this, the first frame after a break would measure the whole gap as one turn.
    lastRotation_.reset();
    return;
  }
  const BoatFraming f = BoatFraming::Of(*camera, ship->transform().position(), tug->transform().position());
  const glm::quat rotation = camera->transform().rotation();
  const float dt = engine.deltaTime();
  std::optional<float> turn;
  // Half a degree in 0.02 s makes 25 degrees per second. Without a usable previous rotation the
  // frame still counts towards the fractions.
  if (lastRotation_ && camera == lastCamera_.get() && dt > 0) turn = TurnDegrees(*lastRotation_, rotation) / dt;
  all_.Add(f, turn);
  levels_[root->levels->currLocationInd()].Add(f, turn);
  lastRotation_ = rotation;
  lastCamera_ = camera;
}

nlohmann::json CameraReport::Json() const {
  nlohmann::json j = all_.Json();
  nlohmann::json levels = nlohmann::json::array();
  for (const auto& [index, tally] : levels_) {
    nlohmann::json l = tally.Json();
    l["index"] = index;
    levels.push_back(std::move(l));
  }
  j["levels"] = std::move(levels);
  return j;
}

}  // namespace Keelhart::app
