#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayLookups.h"
#include "game/autoplay/AutoplayPlanner.h"
#include "game/autoplay/AutoplayWindows.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
class Camera;
}  // namespace platform

namespace CorvaneTools::ECSGame::Locations {
class MainMenuWindow;
}

namespace Keelhart {

class Ship;
class TugMover;
class FinishArea;
class SplinePositioner;
class Obstacle;

struct AutoplayOptions {
  /// Levels to play in a row from the current one; 0: every authored level once.
  int levels = 0;
  /// Rams the ship into the rocks instead (for pictures and tests of a lost level).
  bool lose = false;
};

/// One level as the bot played it.
struct AutoplayLevelResult {
  int32_t index = 0;
  int32_t sourceLocation = 0;
  bool win = false;
  double gameSeconds = 0;
  int32_t hpLeft = 0;
  int32_t hits = 0;
};

/// What a finger does in one frame, in screen pixels (origin bottom-left, y up).
struct BotTouch {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  glm::vec2 position{0.0f};
};

/// Plays the game as a player would: taps the joystick area while the main menu shows, then
/// steers the tug with one held, moving finger on the full-screen joystick. It plans from what the
/// game knows (the river, both boats, the obstacles, the finish and the camera the tug steers by),
/// keeps the ship on a safe line by pushing its bow sideways, and parks it by hand where the level
/// asks for that. Between levels it jumps to the next location and waits for its main menu; after
/// the last one it asks the engine to quit. It reads no clock but the engine's.
class AutoplayBot {
 public:
  /// The finger the bot uses.
  static constexpr int kFingerId = 0;

  explicit AutoplayBot(AutoplayOptions options = {});
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  /// Looks at the game at the start of a frame and says what the finger does in it.
  std::vector<BotTouch> Frame(platform::Engine& engine);

  [[nodiscard]] const std::vector<AutoplayLevelResult>& results() const { return results_; }
  /// Every asked-for level has been played.
  [[nodiscard]] bool finished() const { return phase_ == Phase::Done; }
  /// The report's "autoplay" array.
  [[nodiscard]] nlohmann::json ReportJson() const;

  /// The screen drag (length 1) that makes the tug push along the horizontal world direction
  /// `world`, for a tug that steers relative to a camera looking along `cameraForward`.
  [[nodiscard]] static glm::vec2 DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward);

 private:
  enum class Phase { WaitMenu, Tapped, WaitPlay, Playing, Ended, WindowTapped, Done };
  struct Steer {
    bool push = false;
    glm::vec3 direction{0.0f};
  };

  void StartLevel(platform::Engine& engine);
  void EndLevel(bool win);
  Steer Plan(platform::Engine& engine);
  Steer SteerAlong(const glm::vec3& tugTarget, const glm::vec3& wantedVelocity, const glm::vec3& extraPush) const;
  /// Turns the ship: u > 0 to the right. Pushes only beyond the deadband. `slide` (+1: right,
  /// -1: left, 0: either) picks the end of the hull that also moves the ship that way.
  Steer TurnSteer(float u, float deadband, float pressScale, int slide = 0);
  /// Works at one side of the hull, `z` metres ahead of its centre: alongside first, then, when
  /// `pushNow`, in against the hull with `press` on top of keeping pace with the ship.
  Steer PushAt(float side, float z, const glm::vec3& press, bool pushNow);
  /// Works at the bow's front face, `x` metres right of its centre line: just ahead of it, then,
  /// when `pushNow`, against it with `press`.
  Steer PushFront(float x, const glm::vec3& press, bool pushNow = true);
  /// Backs a wedged ship off towards `aim`.
  Steer BackOff(const glm::vec3& aim);
  /// How far ahead of the hull's centre the tug, `tugAhead` metres ahead of it, presses on the bow.
  [[nodiscard]] float FrontContact(float tugAhead) const;
  /// Whether the tug fits at a point (no bank or obstacle there).
  [[nodiscard]] bool TugRoomAt(const glm::vec3& point) const;
  /// Whether the tug, lying along `heading`, fits with its centre at `point`.
  [[nodiscard]] bool TugFitsAlongside(const glm::vec3& point, const glm::vec3& heading) const;
  /// Holds the bow back from ahead and swerves it towards `side` (+1: right).
  Steer Brake(float side, const glm::vec3& right);
  Steer LoseSteer();
  Steer ParkSteer();
  /// Where the tug must go to reach `contact` (a point in the ship's frame), without crossing the hull.
  [[nodiscard]] glm::vec3 RouteTo(const glm::vec3& contactLocal);
  /// Notices a tug held up on its way to where it works.
  void TrackTugProgress(float dt);
  bool MenuShown(const platform::Engine& engine);
  void Touch(std::vector<BotTouch>& out, platform::Engine& engine, const Steer& steer);
  void Release(std::vector<BotTouch>& out);

  AutoplayOptions options_;
  HeldLookup<Ship> shipLookup_;
  HeldLookup<CorvaneTools::ECSGame::Locations::MainMenuWindow> menuLookup_;
  HeldListLookup<Obstacle> obstaclesLookup_;
  Phase phase_ = Phase::WaitMenu;
  float waitSeconds_ = 0;
  int target_ = -1;
  std::vector<AutoplayLevelResult> results_;
  AutoplayLevelResult current_;
  platform::Ref<Ship> ship_;
  platform::Ref<Ship> lastShip_;
  platform::Ref<TugMover> tug_;
  platform::Ref<FinishArea> finish_;
  platform::Event<int32_t, int32_t>::Token hpToken_ = 0;
  AutoplayPlanner planner_;
  AutoplayWindows windows_;
  glm::vec2 windowTap_{0.0f};
  /// The last level was given up while still being played: no window follows it.
  bool givenUp_ = false;
  /// ... because the ship was stuck for good: the same level again, while attempts are left.
  bool retry_ = false;
  /// Seconds without coming nearer the berth, and the nearest it came.
  float stalled_ = 0, bestToBerth_ = 1e9f;
  /// The last level was lost too often: on to the next one once its lose window is through.
  bool skipLevel_ = false;
  /// Levels won or abandoned: a continued or restarted attempt is the same level again.
  int levelsFinished_ = 0;
  int attemptsOnLevel_ = 0;
  /// Attempts of one level after which the bot moves on to the next.
  static constexpr int kAttemptsPerLevel = 3;
  float halfBeam_ = 1.5f, halfLength_ = 6.0f, tugHalfLength_ = 2.5f, tugHalfBeam_ = 1.1f;
  int turnSide_ = 1;  // the turn the tug is set up for: +1 right, -1 left
  int end_ = 1;  // where the tug works: 1 beside the bow, 0 at its front, -1 at the stern
  int upcomingSide_ = 0;
  float sideHeld_ = 0;  // seconds on the current side
  // The way of the tug to where it works: the goal (ship frame) of this frame's route.
  bool routed_ = false;
  glm::vec2 routeGoal_{0.0f}, lastGoal_{0.0f};
  float bestGoalDistance_ = 1e9f, noProgress_ = 0;
  // A working place the tug could not reach, shunned for a while.
  int blockedEnd_ = 0, blockedSide_ = 0;
  float blockedFor_ = 0;
  float stuckTime_ = 0, recovering_ = 0, braking_ = 0, brakeSide_ = 1, freeTime_ = 0;
  int backOffs_ = 0;  // back-offs in a row without getting under way between them
  // Losing on purpose: the obstacles struck so far.
  std::vector<platform::Ref<Obstacle>> rammed_;
  int rammedHits_ = 0;      // the end of the hull it works at: +1 bow, -1 stern
  // The finger.
  bool down_ = false;
  bool dragging_ = false;
  glm::vec2 anchor_{0.0f};
  glm::vec2 base_{0.0f};
  glm::vec2 lastPosition_{0.0f};
};

}  // namespace Keelhart
