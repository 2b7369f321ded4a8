#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "game/autoplay/AutoplayLookups.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplaySteering.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
}

namespace Keelhart {

class Ship;
class TugMover;
class FinishArea;
class Obstacle;

/// Which way the ship should go and where the tug pushes, frame by frame: it keeps the ship on the
/// river line planned at the level's start by pushing its bow sideways, holds it back before an
/// obstacle, backs it off a bank it is wedged against and parks it by hand where the level asks
/// for that; ramming on purpose, it aims the ship at the rocks instead.
class AutoplayTugPlanner {
 public:
  explicit AutoplayTugPlanner(bool lose) : lose_(lose) {}

  /// A level starts with these boats: their sizes, and the river line from what the physics world
  /// says is solid around the river. Without a ship, the last level's sizes and line are kept.
  void StartLevel(platform::Engine& engine, Ship* ship, TugMover* tug, FinishArea* finish);
  /// This frame's push; `hits` is how often the ship has been struck on this level.
  TugPush Next(platform::Engine& engine, Ship& ship, TugMover& tug, int hits);

 private:
  /// The boats as their colliders give them.
  struct Sizes {
    float halfBeam = 1.5f, halfLength = 6.0f, tugHalfLength = 2.5f, tugHalfBeam = 1.1f;
  };
  /// What the planner keeps from frame to frame.
  struct State {
    int turnSide = 1;      // the turn the tug is set up for: +1 right, -1 left
    int end = 1;           // where the tug works: 1 beside the bow, 0 at its front, -1 at the stern
    int upcomingSide = 0;  // the side the next turn will be pushed from
    float sideHeld = 0;    // seconds on the current side
    // The way of the tug to where it works: the goal (ship frame) of this frame's route.
    bool routed = false;
    glm::vec2 routeGoal{0.0f}, lastGoal{0.0f};
    float bestGoalDistance = 1e9f, noProgress = 0;
    // A working place the tug could not reach, shunned for a while.
    int blockedEnd = 0, blockedSide = 0;
    float blockedFor = 0;
    float stuckTime = 0, recovering = 0, braking = 0, brakeSide = 1, freeTime = 0;
    int backOffs = 0;  // back-offs in a row without getting under way between them
    // Losing on purpose: the obstacles struck so far.
    std::vector<platform::Ref<Obstacle>> rammed;
    int rammedHits = 0;
  };

  TugPush Plan(platform::Engine& engine);
  TugPush SteerAlong(const glm::vec3& tugTarget, const glm::vec3& wantedVelocity, const glm::vec3& extraPush) const;
  /// Turns the ship: u > 0 to the right. Pushes only beyond the deadband. `slide` (+1: right,
  /// -1: left, 0: either) picks the end of the hull that also moves the ship that way.
  TugPush TurnSteer(float u, float deadband, float pressScale, int slide = 0);
  /// Works at one side of the hull, `z` metres ahead of its centre: alongside first, then, when
  /// `pushNow`, in against the hull with `press` on top of keeping pace with the ship.
  TugPush PushAt(float side, float z, const glm::vec3& press, bool pushNow);
  /// Works at the bow's front face, `x` metres right of its centre line: just ahead of it, then,
  /// when `pushNow`, against it with `press`.
  TugPush PushFront(float x, const glm::vec3& press, bool pushNow = true);
  /// Backs a wedged ship off towards `aim`.
  TugPush BackOff(const glm::vec3& aim);
  /// Holds the bow back from ahead and swerves it towards `side` (+1: right).
  TugPush Brake(float side, const glm::vec3& right);
  TugPush LoseSteer();
  TugPush ParkSteer();
  /// How far ahead of the hull's centre the tug, `tugAhead` metres ahead of it, presses on the bow.
  [[nodiscard]] float FrontContact(float tugAhead) const;
  /// Whether the tug fits at a point (no bank or obstacle there).
  [[nodiscard]] bool TugRoomAt(const glm::vec3& point) const;
  /// Whether the tug, lying along `heading`, fits with its centre at `point`.
  [[nodiscard]] bool TugFitsAlongside(const glm::vec3& point, const glm::vec3& heading) const;
  /// Where the tug must go to reach `contact` (a point in the ship's frame), without crossing the hull.
  [[nodiscard]] glm::vec3 RouteTo(const glm::vec3& contactLocal);
  /// Notices a tug held up on its way to where it works.
  void TrackTugProgress(float dt);

  bool lose_;
  Sizes size_;
  State st_;
  AutoplayPlanner line_;
  platform::Ref<FinishArea> finish_;
  HeldListLookup<Obstacle> obstaclesLookup_;
  // This frame's boats and hits, for the steps of Next.
  Ship* ship_ = nullptr;
  TugMover* tug_ = nullptr;
  int hits_ = 0;
};

}  // namespace Keelhart
