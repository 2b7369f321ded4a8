#include "game/autoplay/AutoplayTugPlanner.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/autoplay/AutoplayProbes.h"
#include "game/autoplay/AutoplayTuning.h"
#include "game/boats/Obstacle.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels/flow/FinishArea.h"
#include "game/levels/flow/ParkingHandler.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace Keelhart {

using namespace AutoplayTuning;
using namespace autoplay;

void AutoplayTugPlanner::StartLevel(platform::Engine& engine, Ship* s, TugMover* tug, FinishArea* finish) {
  finish_ = finish;
  st_.turnSide = 1;
  st_.end = 1;
  st_.sideHeld = 0;
  st_.blockedFor = st_.noProgress = 0;
  st_.upcomingSide = 0;
  st_.stuckTime = st_.recovering = st_.braking = st_.freeTime = 0;
  st_.backOffs = 0;
  st_.rammed.clear();
  st_.rammedHits = 0;
  if (!s) return;
  if (auto* box = s->GetComponent<platform::BoxCollider>()) {
    size_.halfBeam = box->size.x * 0.5f;
    size_.halfLength = box->size.z * 0.5f;
  }
  if (tug)
    if (auto* box = tug->GetComponent<platform::BoxCollider>()) {
      size_.tugHalfBeam = box->size.x * 0.5f;
      size_.tugHalfLength = box->size.z * 0.5f;
    }

  // The safe line, from what the physics world says is solid around the river.
  const SplinePositioner* river = SplinePositioner::instance;
  if (!river || !river->HasSpline()) return;
  const glm::vec3 p = s->transform().position();
  const SplinePositioner::SplinePointInfo at = river->GetClosestPoint(p);
  const float startOffset = glm::dot(p - at.position, AutoplayPlanner::RightOf(at.tangent));
  float endDistance = river->GetLength();
  float endOffset = 0;
  if (finish) {
    const SplinePositioner::SplinePointInfo park = river->GetClosestPoint(finish->GetParkingPosition());
    endDistance = std::min(river->GetLength(), park.totalDistance + kLinePastBerth);
    endOffset = glm::dot(finish->GetParkingPosition() - Flat(park.position), AutoplayPlanner::RightOf(park.tangent));
  }
  AutoplayPlanner::Settings settings;
  settings.halfBeam = size_.halfBeam;
  settings.halfLength = size_.halfLength;
  settings.clearance = kClearance;
  if (const RiverWater* w = engine.FindObjectOfType<RiverWater>()) settings.halfWidth = w->Width * 0.5f;
  line_.Plan(*river, at.totalDistance, endDistance, startOffset, endOffset, settings,
             [](const glm::vec3& point, float radius) { return SolidNear(point, radius); });
}

TugPush AutoplayTugPlanner::Next(platform::Engine& engine, Ship& ship, TugMover& tug, int hits) {
  ship_ = &ship;
  tug_ = &tug;
  hits_ = hits;
  st_.routed = false;
  const TugPush push = Plan(engine);
  TrackTugProgress(engine.deltaTime());
  return push;
}

glm::vec3 AutoplayTugPlanner::RouteTo(const glm::vec3& contactLocal) {
  st_.routed = true;
  const platform::Transform& st = ship_->transform();
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position() - st.position());
  const glm::vec2 tug(glm::dot(d, right), glm::dot(d, fwd));
  const glm::vec2 goal(contactLocal.x, contactLocal.z);
  auto world = [&](glm::vec2 local) { return Flat(st.position()) + right * local.x + fwd * local.y; };
  // The hull grown by the tug's reach: the tug's path must not cut through it.
  const float hx = size_.halfBeam + size_.tugHalfBeam + kRouteMargin, hz = size_.halfLength + size_.tugHalfBeam + kRouteMargin;
  // The goal itself may lie against the hull; only the way there must go round it.
  const glm::vec2 approach = goal * 0.999f;
  st_.routeGoal = goal;
  if (!Crosses(tug, approach, hx, hz)) return world(goal);
  // Already tight against the hull: any corner will do as the way out.
  const bool inside = std::abs(tug.x) < hx && std::abs(tug.y) < hz;
  // Round a corner (or two) of the grown hull, whichever way is shorter.
  const float cx = hx + kCornerMargin, cz = hz + kCornerMargin;
  const glm::vec2 corners[4] = {{-cx, -cz}, {cx, -cz}, {cx, cz}, {-cx, cz}};
  float best = 1e9f;
  glm::vec2 next = goal;
  for (int i = 0; i < 4; ++i) {
    if (!inside && Crosses(tug, corners[i], hx, hz)) continue;
    float cost = glm::length(corners[i] - tug);
    if (!Crosses(corners[i], approach, hx, hz)) {
      cost += glm::length(goal - corners[i]);
    } else {
      // Two corners: on to a neighbour that sees the goal.
      float via = 1e9f;
      for (int k : {(i + 1) % 4, (i + 3) % 4})
        if (!Crosses(corners[k], approach, hx, hz))
          via = std::min(via, glm::length(corners[k] - corners[i]) + glm::length(goal - corners[k]));
      cost += via;
    }
    if (cost < best) {
      best = cost;
      next = corners[i];
    }
  }
  st_.routeGoal = next;
  return world(next);
}

void AutoplayTugPlanner::TrackTugProgress(float dt) {
  // A tug that makes no way towards the next point of its way is held up (by a rock or a log between
  // it and the hull, say): that working place counts as without room for a while.
  st_.blockedFor = std::max(0.0f, st_.blockedFor - dt);
  if (!st_.routed || !ship_ || !tug_) {
    st_.noProgress = 0;
    st_.bestGoalDistance = 1e9f;
    return;
  }
  const platform::Transform& st = ship_->transform();
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position() - st.position());
  const float distance = glm::length(glm::vec2(glm::dot(d, right), glm::dot(d, fwd)) - st_.routeGoal);
  if (glm::length(st_.routeGoal - st_.lastGoal) > kGoalMoved || distance < kNearGoal) {
    st_.lastGoal = st_.routeGoal;
    st_.noProgress = 0;
    st_.bestGoalDistance = distance;
    return;
  }
  if (distance < st_.bestGoalDistance - kProgress) {
    st_.bestGoalDistance = distance;
    st_.noProgress = 0;
  } else if ((st_.noProgress += dt) > kNoProgressSeconds) {
    st_.blockedEnd = st_.end;
    st_.blockedSide = st_.turnSide;
    st_.blockedFor = kBlockedSeconds;
    st_.noProgress = 0;
    st_.bestGoalDistance = 1e9f;
  }
}

TugPush AutoplayTugPlanner::SteerAlong(const glm::vec3& tugTarget, const glm::vec3& wantedVelocity,
                                           const glm::vec3& extraPush) const {
  const glm::vec3 tp = Flat(tug_->transform().position());
  const glm::vec3 vt = Flat(VelocityOf(tug_->sceneObject()));
  const glm::vec3 vd = wantedVelocity + ClampLength((tugTarget - tp) * kPosGain, kMaxCloseSpeed) + extraPush;
  // What keeps the wanted velocity against the water's drag, and what closes the gap to it.
  const glm::vec3 want = vd * 1.0f + (vd - vt) * kVelocityGain;
  TugPush steer;
  if (glm::length(want) < kMinPush) return steer;
  steer.push = true;
  steer.direction = glm::normalize(want);
  return steer;
}

TugPush AutoplayTugPlanner::Plan(platform::Engine& engine) {
  Ship& s = *ship_;
  if (lose_) return LoseSteer();
  const float dt = engine.deltaTime();
  if (s.finishReached) {
    ParkingHandler* h = s.parkingHandler.get();
    st_.upcomingSide = 0;
    // Read when it matters: a ship put back after a continue gets its level's parking mode only
    // after its first frame.
    if (h && h->manualParking && h->parking) return ParkSteer();
    return {};
  }
  const SplinePositioner* river = SplinePositioner::instance;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  glm::vec3 aim = p + fwd * kAimAhead;
  if (river && !line_.empty()) {
    const float along = river->GetClosestPoint(p).totalDistance;
    const float speed = std::max(kLookMinSpeed, glm::dot(vs, fwd));
    const float look = std::clamp(speed * kLookSeconds, kLookMin, kLookMax);
    aim = Flat(line_.PointAt(*river, along + look));
    // The turn after this one: the tug waits on the side it will push from next.
    const float later = TurnDegrees(fwd, Flat(line_.PointAt(*river, along + look * 2.0f)) - p);
    if (std::abs(later) > kUpcomingTurnDegrees) st_.upcomingSide = later > 0 ? 1 : -1;
  }
  // Wedged against a bank or a rock: back the ship off before steering on.
  if (st_.recovering > 0) {
    st_.recovering -= dt;
    return BackOff(aim);
  }
  st_.stuckTime = glm::dot(vs, fwd) < kStuckSpeed ? st_.stuckTime + dt : 0.0f;
  // A ship under way again is free; one that sticks again right after being backed off gets
  // longer each time to be turned where it lies (the tug may have to go round to the stern).
  st_.freeTime = glm::dot(vs, fwd) > kFreeSpeed ? st_.freeTime + dt : 0.0f;
  if (st_.freeTime > kFreeSeconds) st_.backOffs = 0;
  if (st_.stuckTime > kStuckSeconds * static_cast<float>(1 + std::min(st_.backOffs, kMaxEscalations) * kStuckEscalate)) {
    st_.stuckTime = 0;
    ++st_.backOffs;
    st_.recovering = kBackOffSeconds;
  }
  // Where the ship is going counts, not where it points: a shove sideways makes it crab.
  const glm::vec3 course = glm::length(vs) > kCourseSpeed ? glm::normalize(vs) : fwd;
  // About to strike an obstacle faster than a harmless touch: brake at the bow and turn away.
  const float speedNow = glm::length(vs);
  if (speedNow > kBrakeSpeed) {
    const glm::vec3 bow = p + course * (size_.halfLength * kBrakeBow);
    const float reach = speedNow * kBrakeSeconds + kSweepExtra;
    if (const Obstacle* o = ObstacleInSweep(bow, course, size_.halfBeam + kBrakeMargin, reach)) {
      const glm::vec3 away = p - Flat(o->transform().position());
      const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
      st_.braking = kBrakeHold;
      st_.brakeSide = glm::dot(away, right) >= 0 ? 1.0f : -1.0f;
    }
  }
  if (st_.braking > 0) {
    st_.braking -= dt;
    const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
    return Brake(st_.brakeSide, right);
  }
  const float e = TurnDegrees(course, aim - p);
  const float u = e - kYawDamping * YawRateDegrees(s.sceneObject());
  return TurnSteer(u, kTurnDeadband, 1.0f);
}

TugPush AutoplayTugPlanner::BackOff(const glm::vec3& aim) {
  // Shove the bow back, and away from the side the line does not lie on; the tug is stronger than
  // the ship's own drive. Where the bow has no room, push the hull sideways at its middle.
  Ship& s = *ship_;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float toLine = glm::dot(aim - p, right) >= 0 ? 1.0f : -1.0f;
  const float front = size_.halfLength + size_.tugHalfLength;
  if (TugRoomAt(p + fwd * (front + kBackOffRoom))) {
    const glm::vec3 d = Flat(tug_->transform().position()) - p;
    const bool lined = glm::dot(d, fwd) > size_.halfLength && glm::dot(d, fwd) < front + kFrontLinedAhead && std::abs(glm::dot(d, right)) < kBowLinedAcross;
    if (!lined) return SteerAlong(RouteTo({0, 0, front + kFrontWait}), vs, {});
    return SteerAlong(p + fwd * (front - kPressInside), vs, -fwd * kBackOffPush + right * (toLine * kBackOffTurn));
  }
  // No room ahead of the bow: shove the hull across towards the line from its far side where the
  // tug fits there; against a bank it does not, and the stern is pushed towards the bank instead,
  // which swings the bow out.
  if (TugFitsAlongside(p - right * (toLine * (size_.halfBeam + size_.tugHalfBeam + kTugAlongside)), fwd))
    return PushAt(-toLine, 0.0f, right * (toLine * kBackOffSideways), true);
  return PushAt(toLine, -size_.halfLength * kEndAt, right * (-toLine * kBackOffSideways), true);
}

TugPush AutoplayTugPlanner::Brake(float side, const glm::vec3& right) {
  // The tug meets the bow from ahead, a little to the side the ship must swerve to, and holds it
  // back: the push slows the ship and turns its bow away from what lies ahead.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float front = size_.halfLength + size_.tugHalfLength;
  const float x = -side * kBrakeOffset;  // pushing the bow's far side turns it towards `side`
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const bool lined = glm::dot(d, fwd) > size_.halfLength && glm::dot(d, fwd) < front + kFrontLinedAhead && std::abs(glm::dot(d, right) - x) < kBowLinedAcross;
  if (!lined) return SteerAlong(RouteTo({x, 0, front + kFrontWait}), vs, {});
  return SteerAlong(p + fwd * FrontContact(glm::dot(d, fwd)) + right * x, vs, -fwd * kBrakePush + right * (side * kBrakeSwerve));
}

float AutoplayTugPlanner::FrontContact(float tugAhead) const {
  // The tug touches the bow at its half length if it lies along the ship, at its half beam if it
  // came in sideways: a little inside wherever it is, so that it presses rather than draws away.
  return std::clamp(tugAhead, size_.halfLength + size_.tugHalfBeam, size_.halfLength + size_.tugHalfLength) - kPressInside;
}

bool AutoplayTugPlanner::TugRoomAt(const glm::vec3& point) const {
  return !SolidNear(point, size_.tugHalfBeam + kTugRoom);
}

bool AutoplayTugPlanner::TugFitsAlongside(const glm::vec3& point, const glm::vec3& heading) const {
  const float length = size_.tugHalfLength * kTugFitLength;
  return !SolidInSweep(point - heading * (length * 0.5f), heading, size_.tugHalfBeam + kTugAlongside, length);
}

TugPush AutoplayTugPlanner::PushAt(float side, float z, const glm::vec3& press, bool pushNow) {
  Ship& s = *ship_;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const glm::vec2 tl(glm::dot(d, right), glm::dot(d, fwd));
  const float lane = size_.halfBeam + size_.tugHalfBeam + kLaneGap;
  // First alongside, clear of the hull, then in against it.
  const bool inLane = tl.x * side > size_.halfBeam && std::abs(tl.y - z) < kInLane;
  if (!pushNow || !inLane) return SteerAlong(RouteTo({side * lane, 0, z}), vs, {});
  const glm::vec3 contact = p + right * (side * (size_.halfBeam + size_.tugHalfBeam * 0.5f)) + fwd * z;
  return SteerAlong(contact, vs, press);
}

TugPush AutoplayTugPlanner::PushFront(float x, const glm::vec3& press, bool pushNow) {
  // Against the bow's front face, `x` metres right of its centre line: the push holds the ship back
  // and turns its bow towards the side it is applied on.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float front = size_.halfLength + size_.tugHalfLength;
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  // Ahead of the bow and near it: a tug beyond a rock or a pier would push that, not the ship.
  const bool lined = glm::dot(d, fwd) > size_.halfLength && glm::dot(d, fwd) < front + kFrontLinedAhead && std::abs(glm::dot(d, right) - x) < kFrontLinedAcross;
  if (!lined || !pushNow) return SteerAlong(RouteTo({x, 0, front + kFrontWait}), vs, {});
  return SteerAlong(p + fwd * FrontContact(glm::dot(d, fwd)) + right * x, vs, press);
}

TugPush AutoplayTugPlanner::TurnSteer(float u, float deadband, float pressScale, int slide) {
  Ship& s = *ship_;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  // Commit to a turn; a small wish the other way waits rather than sending the tug round the hull.
  // Going round to the other side takes the tug seconds: a side once taken is kept a while, so
  // that the ripple its own pushes put into the turn rate does not send it back and forth.
  const bool pushing = std::abs(u) > deadband;
  const int wanted = u > 0 ? 1 : -1;
  const int oldSide = st_.turnSide;
  st_.sideHeld += s.sceneObject().engine().deltaTime();
  const bool settled = st_.sideHeld > kSideHoldSeconds;
  if (settled && pushing && (wanted == st_.turnSide || std::abs(u) > deadband * kSwitch)) st_.turnSide = wanted;
  if (settled && !pushing && st_.upcomingSide != 0) st_.turnSide = st_.upcomingSide;
  if (st_.turnSide != oldSide) st_.sideHeld = 0;
  const bool pushNow = pushing && wanted == st_.turnSide;
  const float turn = static_cast<float>(st_.turnSide);
  // Turning right: the bow is pushed right from its left. Where a bank or an obstacle leaves the
  // tug no room there, it pushes the bow's front on the right instead: that turns the same way and
  // slows the ship rather than shoving it sideways. The stern (which slides the hull towards what
  // the bow turns away from) serves only where neither has room.
  const float zBow = size_.halfLength * kEndAt;
  const float bowSide = -turn;
  const float sideLane = size_.halfBeam + size_.tugHalfBeam + kTurnLaneGap;
  const float frontX = turn * size_.halfBeam * kFrontAcross;
  const float front = size_.halfLength + size_.tugHalfLength;
  // A stern push slides the hull towards the side the bow turns from: not where an obstacle lies
  // beside it, nor near a bank, where the ship would then scrape along into whatever stands
  // there (which ramming wants). A stern already against something does not turn at all.
  // Each probe is asked at most once a frame, and only when the choice needs it.
  auto sternSlideSafe = [&] {
    if (ObstacleInSweep(p - fwd * size_.halfLength + right * (bowSide * (size_.halfBeam + kSternObstacleWidth)), fwd, kSternObstacleWidth, 2 * size_.halfLength)) return false;
    if (!lose_ && SolidInSweep(p - fwd * size_.halfLength + right * (bowSide * (size_.halfBeam + kSternBankWidth)), fwd, kSternBankWidth, 2 * size_.halfLength))
      return false;
    return !SolidNear(p - fwd * zBow + right * (bowSide * (size_.halfBeam + kSternNearOut)), kSternNearRadius);
  };
  // Beside the bow the tug needs no more than its own room; ramming on purpose, with no line to
  // hold near a bank, keeps a rougher margin.
  std::optional<bool> bowFitsSeen;
  auto bowFits = [&] {
    if (!bowFitsSeen)
      bowFitsSeen = lose_ ? TugRoomAt(p + right * (bowSide * sideLane) + fwd * zBow)
                                  : TugFitsAlongside(p + right * (bowSide * (size_.halfBeam + size_.tugHalfBeam + kTugAlongside)) + fwd * zBow, fwd);
    return *bowFitsSeen;
  };
  std::optional<bool> frontRoom, sternRoom;
  auto room = [&](int end) {
    if (st_.blockedFor > 0 && end == st_.blockedEnd && st_.turnSide == st_.blockedSide) return false;
    if (end == 1) return bowFits();
    if (end == 0) {
      if (!frontRoom) frontRoom = TugRoomAt(p + right * frontX + fwd * (front + kFrontRoomAhead));
      return *frontRoom;
    }
    if (!sternRoom) sternRoom = sternSlideSafe() && TugRoomAt(p - right * (bowSide * sideLane) - fwd * zBow);
    return *sternRoom;
  };
  if (st_.turnSide != oldSide) st_.end = 1;
  if (st_.end != 1 && room(1)) st_.end = 1;
  if (st_.end == 0 && room(-1)) st_.end = -1;
  // A push at the bow also slides the hull the way the bow turns, one at the stern the other way:
  // where the ship must go sideways as well, the end that slides it there.
  if (slide != 0) {
    const int wanted = slide == st_.turnSide ? 1 : -1;
    if (room(wanted)) st_.end = wanted;
  }
  // Ramming on purpose never holds the ship back.
  const bool mayFront = !lose_;
  if (!room(st_.end) || (st_.end == 0 && !mayFront)) {
    int pick = mayFront ? 0 : 1;  // where nothing has room, the front holds the ship back at least
    for (int e : {1, -1, 0})
      if (room(e) && (e != 0 || mayFront)) {
        pick = e;
        break;
      }
    st_.end = pick;
  }
  const float pressSpeed = std::clamp(std::abs(u) * kPressGain, kPressMin, kPressMax) * pressScale;
  if (st_.end == 0) {
    // From ahead only where the ship would run into something, or has no way on: a ship already
    // turning away from a bank it lies against gets clear of it by its own way, which a push from
    // ahead would take off.
    const glm::vec3 vs0 = Flat(VelocityOf(s.sceneObject()));
    const glm::vec3 course = glm::length(vs0) > kFrontCourseSpeed ? glm::normalize(vs0) : fwd;
    auto blocked = [&] {
      return SolidInSweep(p + course * size_.halfLength, course, size_.halfBeam, std::max(0.0f, glm::dot(vs0, course)) * kFrontSweepSeconds + kSweepExtra);
    };
    const bool underWay = glm::dot(vs0, fwd) > kUnderWaySpeed;
    // A ship with a bank or an obstacle too close beside its bow for the tug does not get clear
    // of it by its own way: swing the bow out.
    if (!pushNow || (underWay && bowFits() && !blocked())) return PushFront(frontX, {}, false);
    // Hold the ship back only while it still makes way: a ship shoved astern turns no better.
    const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
    const float back = glm::dot(vs, fwd) > kUnderWaySpeed ? pressSpeed : 0.0f;
    return PushFront(frontX, -fwd * back + right * (turn * kFrontTurnPush));
  }
  const float endF = static_cast<float>(st_.end);
  const float side = bowSide * endF;
  return PushAt(side, endF * zBow, right * (-side * pressSpeed), pushNow);
}

TugPush AutoplayTugPlanner::LoseSteer() {
  // Aims the ship at the nearest obstacle it has not struck yet and shoves it there; after a hit
  // the next one: one rock pressed against counts only once.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const std::vector<Obstacle*>& obstacles = obstaclesLookup_.Find(s.sceneObject().engine());
  if (hits_ > st_.rammedHits) {
    st_.rammedHits = hits_;
    Obstacle* nearest = nullptr;
    float d = 1e9f;
    for (Obstacle* o : obstacles)
      if (const float l = glm::length(Flat(o->transform().position()) - p); l < d) {
        d = l;
        nearest = o;
      }
    if (nearest) st_.rammed.emplace_back(nearest);
  }
  glm::vec3 aim = p + fwd * kAimAhead;
  float best = 1e9f;
  for (Obstacle* o : obstacles) {
    if (std::any_of(st_.rammed.begin(), st_.rammed.end(), [o](const platform::Ref<Obstacle>& r) { return r.get() == o; }))
      continue;
    const glm::vec3 d = Flat(o->transform().position()) - p;
    if (glm::dot(d, fwd) < 0.0f || glm::length(d) > best) continue;
    best = glm::length(d);
    aim = p + d;
  }
  // Pressed against something that no longer counts: back off and go again.
  const float dt = s.sceneObject().engine().deltaTime();
  if (st_.recovering > 0) {
    st_.recovering -= dt;
    return BackOff(aim);
  }
  st_.stuckTime = glm::dot(vs, fwd) < kStuckSpeed ? st_.stuckTime + dt : 0.0f;
  if (st_.stuckTime > kStuckSeconds) {
    st_.stuckTime = 0;
    st_.recovering = kBackOffSeconds;
  }
  const float e = TurnDegrees(fwd, aim - p);
  const float u = e - kRamYawDamping * YawRateDegrees(s.sceneObject());
  if (std::abs(u) < kTurnDeadband) return SteerAlong(RouteTo({0, 0, -(size_.halfLength + size_.tugHalfLength)}), vs, fwd * kRamPush);
  return TurnSteer(u, kTurnDeadband, 1.0f);
}

TugPush AutoplayTugPlanner::ParkSteer() {
  Ship& s = *ship_;
  FinishArea* f = finish_.get();
  if (!f) return {};
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const glm::vec3 P = f->GetParkingPosition();
  const glm::vec3 F = FlatUnit(f->GetParkingForward());
  const glm::vec3 R = AutoplayPlanner::RightOf(F);
  const float a = glm::dot(P - p, F);  // how far the point still lies ahead
  const float l = glm::dot(P - p, R);
  // Heading towards the point while short of it, then along the berth. A ship beside the berth
  // with a bank on its far side cannot be shoved across (the tug has no room there): it is turned
  // towards the berth and pushed there along its heading instead.
  const float toward = l > 0 ? 1.0f : -1.0f;
  const bool crossRoom = TugFitsAlongside(p - R * (toward * (size_.halfBeam + size_.tugHalfBeam + kTugAlongside)), fwd);
  const bool angleIn = !crossRoom && std::abs(l) > kParkSideways;
  const glm::vec3 aimDir = a > kParkAhead || angleIn ? glm::normalize(F * std::max(a, kParkAimMin) + R * l) : F;
  const float e = TurnDegrees(fwd, aimDir);
  const float u = e - kParkYawDamping * YawRateDegrees(s.sceneObject());
  const float wantedSpeed = angleIn ? kParkAngleSpeed : std::clamp(a * kParkSpeedGain, -1.0f, kParkMaxSpeed);
  const float dv = wantedSpeed - glm::dot(vs, F);
  // A stopped ship turned at one end slides far: towards the berth, not away from it.
  const float across = glm::dot(P - p, AutoplayPlanner::RightOf(fwd));
  const int slide = std::abs(across) > kParkSlide ? (across > 0 ? 1 : -1) : 0;
  if (std::abs(u) > kParkTurnAlways || (std::abs(u) > kParkTurnSettled && std::abs(dv) < kParkSpeedOk))
    return TurnSteer(u, kParkDeadband, kParkPressScale, slide);
  // Level with the berth but beside it: shove the hull across at its middle.
  if (std::abs(l) > kParkSideways && a < kParkAcrossAhead && crossRoom) {
    return PushAt(-toward, 0.0f, R * (toward * std::min(std::abs(l) * kParkAcrossGain, 1.0f)), true);
  }
  // Along the berth from behind (or back from ahead), a little off the centre line so that the
  // same shove also takes out what is left of the heading error.
  const float endSign = dv > 0 ? -1.0f : 1.0f;
  if (std::abs(dv) < kParkSpeedIdle) {
    const glm::vec3 ready(-static_cast<float>(st_.turnSide) * (size_.halfBeam + size_.tugHalfLength + kParkWaitOut), 0, size_.halfLength * kParkWaitAhead);
    return SteerAlong(RouteTo(ready), vs, {});
  }
  const float offX = std::clamp(-u * kParkOffCentre, -1.0f, 1.0f) * -endSign;
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const glm::vec2 tl(glm::dot(d, right), glm::dot(d, fwd));
  const float behind = size_.halfLength + size_.tugHalfLength;
  const bool lined = tl.y * endSign > size_.halfLength && std::abs(tl.x - offX) < kParkLinedAcross;
  if (!lined) return SteerAlong(RouteTo({offX, 0, endSign * (behind + kParkBehind)}), vs, {});
  const glm::vec3 contact = p + right * offX + fwd * (endSign * (behind - kPressInside));
  return SteerAlong(contact, vs, fwd * (-endSign * std::min(std::abs(dv) * kParkPushGain, kParkMaxPush)));
}


}  // namespace Keelhart
