#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <optional>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Locations/LocationsView.h"
#include "CorvaneTools/ECSGame/Locations/MainMenuWindow.h"
#include "game/boats/Obstacle.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/input/ArtJoystick.h"
#include "game/level/FinishArea.h"
#include "game/level/ParkingHandler.h"
#include "game/levels_flow/KeelhartLevelsController.h"
#include "game/water/RiverWater.h"
#include "game/water/SplinePositioner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"

namespace Keelhart {

using CorvaneTools::ECSGame::Level;
using CorvaneTools::ECSGame::Locations::MainMenuWindow;

namespace {

constexpr float kPi = 3.14159265f;
/// Seconds the bot looks at the menu before it taps, as a person would.
constexpr float kMenuLookSeconds = 0.4f;
/// Seconds after the end of a level with no window to tap before the bot jumps on by itself (the
/// windows, a whole rewarded ad and the coins take far less).
constexpr float kWindowsGiveUpSeconds = 120.0f;
/// Seconds after a tap without the level starting before the bot looks again and taps again.
constexpr float kTapTimeoutSeconds = 1.2f;
/// Heading error (degrees, with the turn already under way counted in) that calls for a push.
constexpr float kTurnDeadband = 2.5f;
/// A wish to turn the other way this many deadbands strong sends the tug to the other side.
constexpr float kSwitch = 2.0f;
/// The tug pushes from ahead where the ship would strike something within this many seconds.
constexpr float kFrontSweepSeconds = 2.5f;
/// A tug that gets no nearer (by half a metre) to a place more than kNearGoal metres off for this
/// long is held up; the place counts as without room for kBlockedSeconds.
constexpr float kNearGoal = 1.5f, kNoProgressSeconds = 3.0f, kBlockedSeconds = 5.0f;
/// Seconds a side of the hull, once taken, is kept at least.
constexpr float kSideHoldSeconds = 0.5f;
/// Speed (m/s) the tug presses into the hull with, per degree of wanted turn.
constexpr float kPressGain = 0.12f;
/// Room the planned line keeps beside the hull where it can.
constexpr float kClearance = 1.6f;
/// How hard the tug closes the gap to the point it makes for (1/s).
constexpr float kPosGain = 2.0f;
/// How far ahead the ship aims, in seconds of its speed, and how much of its turn rate counts.
constexpr float kLookSeconds = 6.0f;
constexpr float kYawDamping = 5.5f;
/// Metres beside the berth at which the tug shoves the parked ship across rather than along.
constexpr float kParkSideways = 0.9f;
/// The probe for solid things spans this height band above the still water.
constexpr float kProbeHeight = 0.9f, kProbeHalfHeight = 0.5f;
/// A ship slower than this along its heading for this long is stuck; it is backed off this long.
constexpr float kStuckSpeed = 0.4f, kStuckSeconds = 2.0f, kBackOffSeconds = 3.0f;
/// Game seconds after which the bot stops trying a level (a person would have long given up).
constexpr double kGiveUpSeconds = 300.0;
/// A ship that has come no nearer its berth for this long is stuck for good (pinned between a
/// rock and the bank, say): the bot starts the level again, as a person would.
constexpr float kStalledSeconds = 60.0f;
/// How much longer a ship stuck again waits before the next back-off, per back-off in a row.
constexpr float kStuckEscalate = 2.0f;
/// Braking: above this speed (m/s) a strike on an obstacle within this many seconds of the ship's
/// course makes the tug hold the bow back for at least this long; offset and push of the hold.
constexpr float kBrakeSpeed = 1.0f, kBrakeSeconds = 3.0f, kBrakeHold = 1.0f;
constexpr float kBrakeOffset = 1.2f, kBrakePush = 1.5f;

/// The finger's strokes, in points of the UI it drags on (the joystick's own units): the first
/// move, past the drag threshold, and the full reach of a push (well past the stick's travel).
constexpr float kDragStartPoints = 28.0f, kReachPoints = 324.0f;

glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

/// Screen pixels per point of the joystick's canvas. Strokes measured in points make the same
/// deflections on every screen, so a run does not depend on the window's size.
float PixelsPerPoint() {
  if (const ArtJoystick* a = ArtJoystick::instance())
    if (const auto* c = a->sceneObject().GetComponentInParent<platform::Canvas>()) return c->scaleFactor();
  return platform::Canvas::ScaleFactorFor(platform::Screen::size(), {1080.0f, 1920.0f}, 0.5f);
}

glm::vec3 FlatUnit(const glm::vec3& v, const glm::vec3& fallback = {0, 0, 1}) {
  const glm::vec3 f = Flat(v);
  const float l = glm::length(f);
  return l > 1e-5f ? f / l : fallback;
}

/// Degrees to turn `from` to `to` about up; positive turns towards the right.
float TurnDegrees(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 a = Flat(from), b = Flat(to);
  return glm::degrees(std::atan2(glm::cross(a, b).y, glm::dot(a, b)));
}

glm::vec3 ClampLength(const glm::vec3& v, float max) {
  const float l = glm::length(v);
  return l > max ? v * (max / l) : v;
}

/// The obstacle a collider belongs to, or null.
const Obstacle* ObstacleOf(const platform::Collider& c) {
  if (const Obstacle* o = c.GetComponent<Obstacle>()) return o;
  if (const platform::Rigidbody* rb = c.attachedRigidbody()) return rb->GetComponent<Obstacle>();
  return nullptr;
}

/// Banks and obstacles (floating logs included), not the boats.
bool InTheWay(const platform::Collider& c) { return !c.attachedRigidbody() || ObstacleOf(c); }

/// Whether a bank or an obstacle stands within `radius` of a point of the water, at hull height:
/// a flat probe, so that the river bed under the keel does not count.
bool SolidNear(const glm::vec3& waterPoint, float radius) {
  const glm::vec3 centre(waterPoint.x, kProbeHeight, waterPoint.z);
  for (platform::Collider* c : platform::Physics::OverlapBox(centre, {radius, kProbeHalfHeight, radius}, glm::quat(1, 0, 0, 0)))
    if (InTheWay(*c)) return true;
  return false;
}

/// An obstacle (not a bank) inside the box of a hull swept `length` metres on along `course` from
/// `from`; its position, or null.
const Obstacle* ObstacleInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length) {
  const glm::vec3 centre(from.x + course.x * length * 0.5f, kProbeHeight, from.z + course.z * length * 0.5f);
  const glm::quat rot = glm::angleAxis(std::atan2(course.x, course.z), glm::vec3(0, 1, 0));
  for (platform::Collider* c : platform::Physics::OverlapBox(centre, {halfBeam, kProbeHalfHeight, length * 0.5f}, rot))
    if (const Obstacle* o = ObstacleOf(*c)) return o;
  return nullptr;
}

/// Whether anything that does not move (a bank or an obstacle) lies in the box of a hull swept
/// `length` metres on along `course` from `from`.
bool SolidInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length) {
  const glm::vec3 centre(from.x + course.x * length * 0.5f, kProbeHeight, from.z + course.z * length * 0.5f);
  const glm::quat rot = glm::angleAxis(std::atan2(course.x, course.z), glm::vec3(0, 1, 0));
  for (platform::Collider* c : platform::Physics::OverlapBox(centre, {halfBeam, kProbeHalfHeight, length * 0.5f}, rot))
    if (InTheWay(*c)) return true;
  return false;
}

KeelhartLevelsController* Levels() {
  CorvaneTools::ECSGame::GameRoot* r = CorvaneTools::ECSGame::GameRoot::instance;
  return r ? r->Get<KeelhartLevelsController>() : nullptr;
}

glm::vec3 VelocityOf(const platform::SceneObject& o) {
  const auto* rb = o.GetComponent<platform::Rigidbody>();
  return rb ? rb->velocity() : glm::vec3(0.0f);
}

float YawRateDegrees(const platform::SceneObject& o) {
  const auto* rb = o.GetComponent<platform::Rigidbody>();
  return rb ? glm::degrees(rb->angularVelocity().y) : 0.0f;
}

}  // namespace

AutoplayBot::AutoplayBot(AutoplayOptions options) : options_(options) {}

AutoplayBot::~AutoplayBot() {
  if (Ship* s = ship_.get()) s->hpChanged.Unsubscribe(hpToken_);
}

glm::vec2 AutoplayBot::DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward) {
  // The tug turns the flattened camera forward by the drag's clockwise angle from screen-up.
  const glm::vec3 f = FlatUnit(cameraForward);
  const glm::vec3 w = FlatUnit(world, f);
  float a = std::atan2(w.x, w.z) - std::atan2(f.x, f.z);
  if (a > kPi) a -= 2 * kPi;
  if (a < -kPi) a += 2 * kPi;
  return {std::sin(a), std::cos(a)};
}

nlohmann::json AutoplayBot::ReportJson() const {
  nlohmann::json a = nlohmann::json::array();
  for (const AutoplayLevelResult& r : results_)
    a.push_back({{"index", r.index},
                 {"sourceLocation", r.sourceLocation},
                 {"result", r.win ? "win" : "lose"},
                 {"gameSeconds", r.gameSeconds},
                 {"hpLeft", r.hpLeft},
                 {"hits", r.hits}});
  return a;
}

bool AutoplayBot::MenuShown(const platform::Engine& engine) {
  const MainMenuWindow* w = menuLookup_.Get(engine, MainMenuWindow::Find, AutoplayWindows::StackKey());
  return w && w->shown();
}

std::vector<BotTouch> AutoplayBot::Frame(platform::Engine& engine) {
  std::vector<BotTouch> out;
  KeelhartLevelsController* levels = Levels();
  if (!levels || phase_ == Phase::Done) {
    Release(out);
    return out;
  }
  if (target_ < 0) {
    const auto* view = CorvaneTools::ECSGame::Locations::LocationsView::instance();
    target_ = options_.levels > 0 ? options_.levels : std::max(1, view ? view->locationsCount() : 1);
  }
  const glm::vec2 screen = platform::Screen::size();
  // Between the caption and the buttons: the joystick area, not a control of the menu.
  const glm::vec2 tapPoint(screen.x * 0.5f, screen.y * 0.56f);

  switch (phase_) {
    case Phase::WaitMenu: {
      Release(out);
      Ship* s = shipLookup_.Find(engine);
      const bool ready = s && s != lastShip_.get() && s->Alive && levels->state() == Level::State::inMenu &&
                         MenuShown(engine);
      waitSeconds_ = ready ? waitSeconds_ + engine.unscaledDeltaTime() : 0.0f;
      if (waitSeconds_ >= kMenuLookSeconds) {
        out.push_back({BotTouch::Kind::Down, tapPoint});
        platform::Log::Info("Autoplay: tapping the main menu of level " + std::to_string(levels->currLocationInd() + 1));
        phase_ = Phase::Tapped;
      }
      break;
    }
    case Phase::Tapped:
      out.push_back({BotTouch::Kind::Up, tapPoint});
      phase_ = Phase::WaitPlay;
      waitSeconds_ = 0;
      break;
    case Phase::WaitPlay:
      if (levels->state() == Level::State::playing) {
        StartLevel(engine);
        phase_ = Phase::Playing;
      } else if ((waitSeconds_ += engine.unscaledDeltaTime()) > kTapTimeoutSeconds) {
        phase_ = Phase::WaitMenu;  // the tap did not take: look again and tap again
        waitSeconds_ = 0;
      }
      break;
    case Phase::Playing: {
      current_.gameSeconds += engine.deltaTime();
      const Level::State st = levels->state();
      // A level the bot cannot finish in this long counts as lost, and the run goes on.
      if (Ship* s = ship_.get(); s && finish_ && !options_.lose) {
        const float toBerth = glm::length(Flat(finish_->GetParkingPosition() - s->transform().position()));
        if (toBerth < bestToBerth_ - 1.0f) {
          bestToBerth_ = toBerth;
          stalled_ = 0;
        } else {
          stalled_ += engine.deltaTime();
        }
      }
      const bool stalled = stalled_ > kStalledSeconds;
      const bool givenUp = current_.gameSeconds > kGiveUpSeconds || stalled;
      if (st == Level::State::win || st == Level::State::lose || !ship_ || !tug_ || givenUp) {
        givenUp_ = st == Level::State::playing;
        retry_ = givenUp_ && stalled && attemptsOnLevel_ + 1 < kAttemptsPerLevel;
        EndLevel(st == Level::State::win);
        Release(out);
        break;
      }
      routed_ = false;
      const Steer steer = Plan(engine);
      TrackTugProgress(engine.deltaTime());
      Touch(out, engine, steer);
      break;
    }
    case Phase::Ended: {
      Release(out);
      // Windows and ads may stop the game's clock; the bot's patience runs on the real one.
      waitSeconds_ += engine.unscaledDeltaTime();
      Ship* s = shipLookup_.Find(engine);
      const bool fresh = s && s != lastShip_.get() && s->Alive;
      const bool last = levelsFinished_ >= target_;
      if (fresh && levels->state() == Level::State::inMenu && MenuShown(engine)) {
        // Through the windows to a main menu: the next level, or the same one restarted.
        if (last) {
          phase_ = Phase::Done;
          engine.RequestQuit();
        } else if (skipLevel_) {
          skipLevel_ = false;
          lastShip_ = s;  // the next level's menu brings a ship of its own
          levels->DebugChangeLocation(current_.index + 1);
        } else {
          phase_ = Phase::WaitMenu;
        }
        waitSeconds_ = 0;
        break;
      }
      if (fresh && levels->state() == Level::State::playing && !last) {
        StartLevel(engine);  // continued after an ad: the same level, under way again
        phase_ = Phase::Playing;
        break;
      }
      if (const std::optional<glm::vec2> tap = givenUp_ ? std::nullopt : windows_.NextTap(engine.unscaledDeltaTime())) {
        out.push_back({BotTouch::Kind::Down, *tap});
        windowTap_ = *tap;
        phase_ = Phase::WindowTapped;
        break;
      }
      // A level given up on is still being played: no window will come.
      if (waitSeconds_ > kWindowsGiveUpSeconds || givenUp_) {
        // No window to take the bot on: jump as the developer panel would.
        if (!givenUp_) platform::Log::Error("Autoplay: no way on through the windows; jumping to the next level");
        if (last) {
          phase_ = Phase::Done;
          engine.RequestQuit();
          break;
        }
        levels->DebugChangeLocation(current_.index + (retry_ ? 0 : 1));
        waitSeconds_ = 0;
        givenUp_ = retry_ = false;
      }
      break;
    }
    case Phase::WindowTapped:
      out.push_back({BotTouch::Kind::Up, windowTap_});
      phase_ = Phase::Ended;
      break;
    case Phase::Done: break;
  }
  return out;
}

void AutoplayBot::StartLevel(platform::Engine& engine) {
  KeelhartLevelsController* levels = Levels();
  current_ = {};
  current_.index = levels->currLocationInd();
  current_.sourceLocation = levels->GetSourceLocationInd(current_.index);
  if (Ship* old = ship_.get()) old->hpChanged.Unsubscribe(hpToken_);
  Ship* s = engine.FindObjectOfType<Ship>();
  ship_ = s;
  tug_ = engine.FindObjectOfType<TugMover>();
  finish_ = engine.FindObjectOfType<FinishArea>();
  turnSide_ = 1;
  end_ = 1;
  sideHeld_ = 0;
  blockedFor_ = noProgress_ = 0;
  upcomingSide_ = 0;
  stuckTime_ = recovering_ = braking_ = freeTime_ = 0;
  backOffs_ = 0;
  stalled_ = 0;
  bestToBerth_ = 1e9f;
  rammed_.clear();
  rammedHits_ = 0;
  if (!s) return;
  hpToken_ = s->hpChanged.Subscribe([this](int32_t, int32_t lost) {
    if (lost > 0) {
      ++current_.hits;
    }
  });
  if (auto* box = s->GetComponent<platform::BoxCollider>()) {
    halfBeam_ = box->size.x * 0.5f;
    halfLength_ = box->size.z * 0.5f;
  }
  if (TugMover* t = tug_.get())
    if (auto* box = t->GetComponent<platform::BoxCollider>()) {
      tugHalfBeam_ = box->size.x * 0.5f;
      tugHalfLength_ = box->size.z * 0.5f;
    }

  // The safe line, from what the physics world says is solid around the river.
  const SplinePositioner* river = SplinePositioner::instance;
  if (!river || !river->HasSpline()) return;
  const glm::vec3 p = s->transform().position();
  const SplinePositioner::SplinePointInfo at = river->GetClosestPoint(p);
  const float startOffset = glm::dot(p - at.position, AutoplayPlanner::RightOf(at.tangent));
  float endDistance = river->GetLength();
  float endOffset = 0;
  if (FinishArea* f = finish_.get()) {
    const SplinePositioner::SplinePointInfo park = river->GetClosestPoint(f->GetParkingPosition());
    endDistance = std::min(river->GetLength(), park.totalDistance + 8.0f);
    endOffset = glm::dot(f->GetParkingPosition() - Flat(park.position), AutoplayPlanner::RightOf(park.tangent));
  }
  AutoplayPlanner::Settings settings;
  settings.halfBeam = halfBeam_;
  settings.halfLength = halfLength_;
  settings.clearance = kClearance;
  settings.maxSlope = settings.maxSlope;

  if (const RiverWater* w = engine.FindObjectOfType<RiverWater>()) settings.halfWidth = w->Width * 0.5f;
  planner_.Plan(*river, at.totalDistance, endDistance, startOffset, endOffset, settings,
                [](const glm::vec3& point, float radius) { return SolidNear(point, radius); });
}

void AutoplayBot::EndLevel(bool win) {
  current_.win = win;
  if (Ship* s = ship_.get()) {
    current_.hpLeft = s->HP();
    s->hpChanged.Unsubscribe(hpToken_);
  }
  hpToken_ = 0;
  results_.push_back(current_);
  ++attemptsOnLevel_;
  // A level given up on after its time (givenUp_ set by the caller) is left for the next one too.
  // Ramming on purpose, a loss is what the level was played for.
  if (win || (givenUp_ && !retry_) || options_.lose || attemptsOnLevel_ >= kAttemptsPerLevel) {
    ++levelsFinished_;
    // Lost too often: through the lose window's restart to the menu, and from there on to the
    // next level as the developer panel would jump (a jump past the open window would leave it
    // standing over the next level).
    skipLevel_ = !win && !givenUp_;
    attemptsOnLevel_ = 0;
  }
  platform::Log::Info("Autoplay: level " + std::to_string(current_.index + 1) + (win ? " won" : " lost") + " after " +
                      std::to_string(current_.gameSeconds) + " s with " + std::to_string(current_.hpLeft) + " hit points");
  phase_ = Phase::Ended;
  waitSeconds_ = 0;
  lastShip_ = ship_;
  windows_.OnLevelEnded(win, current_.index, levelsFinished_ >= target_ || skipLevel_);
}

namespace {

/// Whether the segment a-b (ship-local x, z) passes through the rectangle |x| < hx, |z| < hz.
bool Crosses(glm::vec2 a, glm::vec2 b, float hx, float hz) {
  float t0 = 0, t1 = 1;
  const glm::vec2 d = b - a;
  const float p[4] = {-d.x, d.x, -d.y, d.y};
  const float q[4] = {a.x + hx, hx - a.x, a.y + hz, hz - a.y};
  for (int i = 0; i < 4; ++i) {
    if (std::abs(p[i]) < 1e-6f) {
      if (q[i] <= 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return true;
}

}  // namespace

glm::vec3 AutoplayBot::RouteTo(const glm::vec3& contactLocal) {
  routed_ = true;
  const platform::Transform& st = ship_->transform();
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position() - st.position());
  const glm::vec2 tug(glm::dot(d, right), glm::dot(d, fwd));
  const glm::vec2 goal(contactLocal.x, contactLocal.z);
  auto world = [&](glm::vec2 local) { return Flat(st.position()) + right * local.x + fwd * local.y; };
  // The hull grown by the tug's reach: the tug's path must not cut through it.
  const float hx = halfBeam_ + tugHalfBeam_ + 0.2f, hz = halfLength_ + tugHalfBeam_ + 0.2f;
  // The goal itself may lie against the hull; only the way there must go round it.
  const glm::vec2 approach = goal * 0.999f;
  routeGoal_ = goal;
  if (!Crosses(tug, approach, hx, hz)) return world(goal);
  // Already tight against the hull: any corner will do as the way out.
  const bool inside = std::abs(tug.x) < hx && std::abs(tug.y) < hz;
  // Round a corner (or two) of the grown hull, whichever way is shorter.
  const float cx = hx + 1.2f, cz = hz + 1.2f;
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
  routeGoal_ = next;
  return world(next);
}

void AutoplayBot::TrackTugProgress(float dt) {
  // A tug that makes no way towards the next point of its way is held up (by a rock or a log between
  // it and the hull, say): that working place counts as without room for a while.
  blockedFor_ = std::max(0.0f, blockedFor_ - dt);
  if (!routed_ || !ship_ || !tug_) {
    noProgress_ = 0;
    bestGoalDistance_ = 1e9f;
    return;
  }
  const platform::Transform& st = ship_->transform();
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position() - st.position());
  const float distance = glm::length(glm::vec2(glm::dot(d, right), glm::dot(d, fwd)) - routeGoal_);
  if (glm::length(routeGoal_ - lastGoal_) > 1.0f || distance < kNearGoal) {
    lastGoal_ = routeGoal_;
    noProgress_ = 0;
    bestGoalDistance_ = distance;
    return;
  }
  if (distance < bestGoalDistance_ - 0.5f) {
    bestGoalDistance_ = distance;
    noProgress_ = 0;
  } else if ((noProgress_ += dt) > kNoProgressSeconds) {
    blockedEnd_ = end_;
    blockedSide_ = turnSide_;
    blockedFor_ = kBlockedSeconds;
    noProgress_ = 0;
    bestGoalDistance_ = 1e9f;
  }
}

AutoplayBot::Steer AutoplayBot::SteerAlong(const glm::vec3& tugTarget, const glm::vec3& wantedVelocity,
                                           const glm::vec3& extraPush) const {
  const glm::vec3 tp = Flat(tug_->transform().position());
  const glm::vec3 vt = Flat(VelocityOf(tug_->sceneObject()));
  const glm::vec3 vd = wantedVelocity + ClampLength((tugTarget - tp) * kPosGain, 5.0f) + extraPush;
  // What keeps the wanted velocity against the water's drag, and what closes the gap to it.
  const glm::vec3 want = vd * 1.0f + (vd - vt) * 2.0f;
  Steer steer;
  if (glm::length(want) < 0.35f) return steer;
  steer.push = true;
  steer.direction = glm::normalize(want);
  return steer;
}

AutoplayBot::Steer AutoplayBot::Plan(platform::Engine& engine) {
  Ship& s = *ship_;
  if (options_.lose) return LoseSteer();
  const float dt = engine.deltaTime();
  if (s.finishReached) {
    ParkingHandler* h = s.parkingHandler.get();
    upcomingSide_ = 0;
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
  glm::vec3 aim = p + fwd * 10.0f;
  if (river && !planner_.empty()) {
    const float along = river->GetClosestPoint(p).totalDistance;
    const float speed = std::max(1.5f, glm::dot(vs, fwd));
    const float look = std::clamp(speed * kLookSeconds, 9.0f, 22.0f);
    aim = Flat(planner_.PointAt(*river, along + look));
    // The turn after this one: the tug waits on the side it will push from next.
    const float later = TurnDegrees(fwd, Flat(planner_.PointAt(*river, along + look * 2.0f)) - p);
    if (std::abs(later) > 6.0f) upcomingSide_ = later > 0 ? 1 : -1;
  }
  // Wedged against a bank or a rock: back the ship off before steering on.
  if (recovering_ > 0) {
    recovering_ -= dt;
    return BackOff(aim);
  }
  stuckTime_ = glm::dot(vs, fwd) < kStuckSpeed ? stuckTime_ + dt : 0.0f;
  // A ship under way again is free; one that sticks again right after being backed off gets
  // longer each time to be turned where it lies (the tug may have to go round to the stern).
  freeTime_ = glm::dot(vs, fwd) > 1.0f ? freeTime_ + dt : 0.0f;
  if (freeTime_ > 4.0f) backOffs_ = 0;
  if (stuckTime_ > kStuckSeconds * static_cast<float>(1 + std::min(backOffs_, 4) * kStuckEscalate)) {
    stuckTime_ = 0;
    ++backOffs_;
    recovering_ = kBackOffSeconds;
  }
  // Where the ship is going counts, not where it points: a shove sideways makes it crab.
  const glm::vec3 course = glm::length(vs) > 0.8f ? glm::normalize(vs) : fwd;
  // About to strike an obstacle faster than a harmless touch: brake at the bow and turn away.
  const float speedNow = glm::length(vs);
  if (speedNow > kBrakeSpeed) {
    const glm::vec3 bow = p + course * (halfLength_ * 0.8f);
    const float reach = speedNow * kBrakeSeconds + 1.0f;
    if (const Obstacle* o = ObstacleInSweep(bow, course, halfBeam_ + 0.3f, reach)) {
      const glm::vec3 away = p - Flat(o->transform().position());
      const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
      braking_ = kBrakeHold;
      brakeSide_ = glm::dot(away, right) >= 0 ? 1.0f : -1.0f;
    }
  }
  if (braking_ > 0) {
    braking_ -= dt;
    const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
    return Brake(brakeSide_, right);
  }
  const float e = TurnDegrees(course, aim - p);
  const float u = e - kYawDamping * YawRateDegrees(s.sceneObject());
  return TurnSteer(u, kTurnDeadband, 1.0f);
}

AutoplayBot::Steer AutoplayBot::BackOff(const glm::vec3& aim) {
  // Shove the bow back, and away from the side the line does not lie on; the tug is stronger than
  // the ship's own drive. Where the bow has no room, push the hull sideways at its middle.
  Ship& s = *ship_;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float toLine = glm::dot(aim - p, right) >= 0 ? 1.0f : -1.0f;
  const float front = halfLength_ + tugHalfLength_;
  if (TugRoomAt(p + fwd * (front + 0.5f))) {
    const glm::vec3 d = Flat(tug_->transform().position()) - p;
    const bool lined = glm::dot(d, fwd) > halfLength_ && glm::dot(d, fwd) < front + 1.6f && std::abs(glm::dot(d, right)) < 1.5f;
    if (!lined) return SteerAlong(RouteTo({0, 0, front + 1.2f}), vs, {});
    return SteerAlong(p + fwd * (front - 0.4f), vs, -fwd * 1.5f + right * (toLine * 0.8f));
  }
  // No room ahead of the bow: shove the hull across towards the line from its far side where the
  // tug fits there; against a bank it does not, and the stern is pushed towards the bank instead,
  // which swings the bow out.
  if (TugFitsAlongside(p - right * (toLine * (halfBeam_ + tugHalfBeam_ + 0.15f)), fwd))
    return PushAt(-toLine, 0.0f, right * (toLine * 1.5f), true);
  return PushAt(toLine, -halfLength_ * 0.72f, right * (-toLine * 1.5f), true);
}

AutoplayBot::Steer AutoplayBot::Brake(float side, const glm::vec3& right) {
  // The tug meets the bow from ahead, a little to the side the ship must swerve to, and holds it
  // back: the push slows the ship and turns its bow away from what lies ahead.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float front = halfLength_ + tugHalfLength_;
  const float x = -side * kBrakeOffset;  // pushing the bow's far side turns it towards `side`
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const bool lined = glm::dot(d, fwd) > halfLength_ && glm::dot(d, fwd) < front + 1.6f && std::abs(glm::dot(d, right) - x) < 1.5f;
  if (!lined) return SteerAlong(RouteTo({x, 0, front + 1.2f}), vs, {});
  return SteerAlong(p + fwd * FrontContact(glm::dot(d, fwd)) + right * x, vs, -fwd * kBrakePush + right * (side * 0.8f));
}

float AutoplayBot::FrontContact(float tugAhead) const {
  // The tug touches the bow at its half length if it lies along the ship, at its half beam if it
  // came in sideways: a little inside wherever it is, so that it presses rather than draws away.
  return std::clamp(tugAhead, halfLength_ + tugHalfBeam_, halfLength_ + tugHalfLength_) - 0.4f;
}

bool AutoplayBot::TugRoomAt(const glm::vec3& point) const {
  return !SolidNear(point, tugHalfBeam_ + 0.4f);
}

bool AutoplayBot::TugFitsAlongside(const glm::vec3& point, const glm::vec3& heading) const {
  const float length = tugHalfLength_ * 1.6f;
  return !SolidInSweep(point - heading * (length * 0.5f), heading, tugHalfBeam_ + 0.15f, length);
}

AutoplayBot::Steer AutoplayBot::PushAt(float side, float z, const glm::vec3& press, bool pushNow) {
  Ship& s = *ship_;
  const platform::Transform& st = s.transform();
  const glm::vec3 p = Flat(st.position());
  const glm::vec3 fwd = FlatUnit(st.forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const glm::vec2 tl(glm::dot(d, right), glm::dot(d, fwd));
  const float lane = halfBeam_ + tugHalfBeam_ + 1.0f;
  // First alongside, clear of the hull, then in against it.
  const bool inLane = tl.x * side > halfBeam_ && std::abs(tl.y - z) < 1.8f;
  if (!pushNow || !inLane) return SteerAlong(RouteTo({side * lane, 0, z}), vs, {});
  const glm::vec3 contact = p + right * (side * (halfBeam_ + tugHalfBeam_ * 0.5f)) + fwd * z;
  return SteerAlong(contact, vs, press);
}

AutoplayBot::Steer AutoplayBot::PushFront(float x, const glm::vec3& press, bool pushNow) {
  // Against the bow's front face, `x` metres right of its centre line: the push holds the ship back
  // and turns its bow towards the side it is applied on.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const float front = halfLength_ + tugHalfLength_;
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  // Ahead of the bow and near it: a tug beyond a rock or a pier would push that, not the ship.
  const bool lined = glm::dot(d, fwd) > halfLength_ && glm::dot(d, fwd) < front + 1.6f && std::abs(glm::dot(d, right) - x) < 1.2f;
  if (!lined || !pushNow) return SteerAlong(RouteTo({x, 0, front + 1.2f}), vs, {});
  return SteerAlong(p + fwd * FrontContact(glm::dot(d, fwd)) + right * x, vs, press);
}

AutoplayBot::Steer AutoplayBot::TurnSteer(float u, float deadband, float pressScale, int slide) {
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
  const int oldSide = turnSide_;
  sideHeld_ += s.sceneObject().engine().deltaTime();
  const bool settled = sideHeld_ > kSideHoldSeconds;
  if (settled && pushing && (wanted == turnSide_ || std::abs(u) > deadband * kSwitch)) turnSide_ = wanted;
  if (settled && !pushing && upcomingSide_ != 0) turnSide_ = upcomingSide_;
  if (turnSide_ != oldSide) sideHeld_ = 0;
  const bool pushNow = pushing && wanted == turnSide_;
  const float turn = static_cast<float>(turnSide_);
  // Turning right: the bow is pushed right from its left. Where a bank or an obstacle leaves the
  // tug no room there, it pushes the bow's front on the right instead: that turns the same way and
  // slows the ship rather than shoving it sideways. The stern (which slides the hull towards what
  // the bow turns away from) serves only where neither has room.
  const float zBow = halfLength_ * 0.72f;
  const float bowSide = -turn;
  const float sideLane = halfBeam_ + tugHalfBeam_ + 0.3f;
  const float frontX = turn * halfBeam_ * 0.55f;
  const float front = halfLength_ + tugHalfLength_;
  // A stern push slides the hull towards the side the bow turns from: not where an obstacle lies
  // beside it, nor near a bank, where the ship would then scrape along into whatever stands
  // there (which ramming wants). A stern already against something does not turn at all.
  // Each probe is asked at most once a frame, and only when the choice needs it.
  auto sternSlideSafe = [&] {
    if (ObstacleInSweep(p - fwd * halfLength_ + right * (bowSide * (halfBeam_ + 1.2f)), fwd, 1.2f, 2 * halfLength_)) return false;
    if (!options_.lose && SolidInSweep(p - fwd * halfLength_ + right * (bowSide * (halfBeam_ + 0.9f)), fwd, 0.9f, 2 * halfLength_))
      return false;
    return !SolidNear(p - fwd * zBow + right * (bowSide * (halfBeam_ + 0.4f)), 0.35f);
  };
  // Beside the bow the tug needs no more than its own room; ramming on purpose, with no line to
  // hold near a bank, keeps a rougher margin.
  std::optional<bool> bowFitsSeen;
  auto bowFits = [&] {
    if (!bowFitsSeen)
      bowFitsSeen = options_.lose ? TugRoomAt(p + right * (bowSide * sideLane) + fwd * zBow)
                                  : TugFitsAlongside(p + right * (bowSide * (halfBeam_ + tugHalfBeam_ + 0.15f)) + fwd * zBow, fwd);
    return *bowFitsSeen;
  };
  std::optional<bool> frontRoom, sternRoom;
  auto room = [&](int end) {
    if (blockedFor_ > 0 && end == blockedEnd_ && turnSide_ == blockedSide_) return false;
    if (end == 1) return bowFits();
    if (end == 0) {
      if (!frontRoom) frontRoom = TugRoomAt(p + right * frontX + fwd * (front + 0.3f));
      return *frontRoom;
    }
    if (!sternRoom) sternRoom = sternSlideSafe() && TugRoomAt(p - right * (bowSide * sideLane) - fwd * zBow);
    return *sternRoom;
  };
  if (turnSide_ != oldSide) end_ = 1;
  if (end_ != 1 && room(1)) end_ = 1;
  if (end_ == 0 && room(-1)) end_ = -1;
  // A push at the bow also slides the hull the way the bow turns, one at the stern the other way:
  // where the ship must go sideways as well, the end that slides it there.
  if (slide != 0) {
    const int wanted = slide == turnSide_ ? 1 : -1;
    if (room(wanted)) end_ = wanted;
  }
  // Ramming on purpose never holds the ship back.
  const bool mayFront = !options_.lose;
  if (!room(end_) || (end_ == 0 && !mayFront)) {
    int pick = mayFront ? 0 : 1;  // where nothing has room, the front holds the ship back at least
    for (int e : {1, -1, 0})
      if (room(e) && (e != 0 || mayFront)) {
        pick = e;
        break;
      }
    end_ = pick;
  }
  const float pressSpeed = std::clamp(std::abs(u) * kPressGain, 0.6f, 2.5f) * pressScale;
  if (end_ == 0) {
    // From ahead only where the ship would run into something, or has no way on: a ship already
    // turning away from a bank it lies against gets clear of it by its own way, which a push from
    // ahead would take off.
    const glm::vec3 vs0 = Flat(VelocityOf(s.sceneObject()));
    const glm::vec3 course = glm::length(vs0) > 0.5f ? glm::normalize(vs0) : fwd;
    auto blocked = [&] {
      return SolidInSweep(p + course * halfLength_, course, halfBeam_, std::max(0.0f, glm::dot(vs0, course)) * kFrontSweepSeconds + 1.0f);
    };
    const bool underWay = glm::dot(vs0, fwd) > 0.8f;
    // A ship with a bank or an obstacle too close beside its bow for the tug does not get clear
    // of it by its own way: swing the bow out.
    if (!pushNow || (underWay && bowFits() && !blocked())) return PushFront(frontX, {}, false);
    // Hold the ship back only while it still makes way: a ship shoved astern turns no better.
    const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
    const float back = glm::dot(vs, fwd) > 0.8f ? pressSpeed : 0.0f;
    return PushFront(frontX, -fwd * back + right * (turn * 0.5f));
  }
  const float endF = static_cast<float>(end_);
  const float side = bowSide * endF;
  return PushAt(side, endF * zBow, right * (-side * pressSpeed), pushNow);
}

AutoplayBot::Steer AutoplayBot::LoseSteer() {
  // Aims the ship at the nearest obstacle it has not struck yet and shoves it there; after a hit
  // the next one: one rock pressed against counts only once.
  Ship& s = *ship_;
  const glm::vec3 p = Flat(s.transform().position());
  const glm::vec3 fwd = FlatUnit(s.transform().forward());
  const glm::vec3 vs = Flat(VelocityOf(s.sceneObject()));
  const std::vector<Obstacle*>& obstacles = obstaclesLookup_.Find(s.sceneObject().engine());
  if (current_.hits > rammedHits_) {
    rammedHits_ = current_.hits;
    Obstacle* nearest = nullptr;
    float d = 1e9f;
    for (Obstacle* o : obstacles)
      if (const float l = glm::length(Flat(o->transform().position()) - p); l < d) {
        d = l;
        nearest = o;
      }
    if (nearest) rammed_.emplace_back(nearest);
  }
  glm::vec3 aim = p + fwd * 10.0f;
  float best = 1e9f;
  for (Obstacle* o : obstacles) {
    if (std::any_of(rammed_.begin(), rammed_.end(), [o](const platform::Ref<Obstacle>& r) { return r.get() == o; }))
      continue;
    const glm::vec3 d = Flat(o->transform().position()) - p;
    if (glm::dot(d, fwd) < 0.0f || glm::length(d) > best) continue;
    best = glm::length(d);
    aim = p + d;
  }
  // Pressed against something that no longer counts: back off and go again.
  const float dt = s.sceneObject().engine().deltaTime();
  if (recovering_ > 0) {
    recovering_ -= dt;
    return BackOff(aim);
  }
  stuckTime_ = glm::dot(vs, fwd) < kStuckSpeed ? stuckTime_ + dt : 0.0f;
  if (stuckTime_ > kStuckSeconds) {
    stuckTime_ = 0;
    recovering_ = kBackOffSeconds;
  }
  const float e = TurnDegrees(fwd, aim - p);
  const float u = e - 1.0f * YawRateDegrees(s.sceneObject());
  if (std::abs(u) < kTurnDeadband) return SteerAlong(RouteTo({0, 0, -(halfLength_ + tugHalfLength_)}), vs, fwd * 2.0f);
  return TurnSteer(u, kTurnDeadband, 1.0f);
}

AutoplayBot::Steer AutoplayBot::ParkSteer() {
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
  const bool crossRoom = TugFitsAlongside(p - R * (toward * (halfBeam_ + tugHalfBeam_ + 0.15f)), fwd);
  const bool angleIn = !crossRoom && std::abs(l) > kParkSideways;
  const glm::vec3 aimDir = a > 1.0f || angleIn ? glm::normalize(F * std::max(a, 4.0f) + R * l) : F;
  const float e = TurnDegrees(fwd, aimDir);
  const float u = e - 2.0f * YawRateDegrees(s.sceneObject());
  const float wantedSpeed = angleIn ? 0.8f : std::clamp(a * 0.35f, -1.0f, 1.5f);
  const float dv = wantedSpeed - glm::dot(vs, F);
  // A stopped ship turned at one end slides far: towards the berth, not away from it.
  const float across = glm::dot(P - p, AutoplayPlanner::RightOf(fwd));
  const int slide = std::abs(across) > 1.0f ? (across > 0 ? 1 : -1) : 0;
  if (std::abs(u) > 8.0f || (std::abs(u) > 2.0f && std::abs(dv) < 0.3f)) return TurnSteer(u, 2.0f, 0.4f, slide);
  // Level with the berth but beside it: shove the hull across at its middle.
  if (std::abs(l) > kParkSideways && a < 2.5f && crossRoom) {
    return PushAt(-toward, 0.0f, R * (toward * std::min(std::abs(l) * 0.5f, 1.0f)), true);
  }
  // Along the berth from behind (or back from ahead), a little off the centre line so that the
  // same shove also takes out what is left of the heading error.
  const float endSign = dv > 0 ? -1.0f : 1.0f;
  if (std::abs(dv) < 0.15f) {
    const glm::vec3 ready(-static_cast<float>(turnSide_) * (halfBeam_ + tugHalfLength_ + 1.5f), 0, halfLength_ * 0.5f);
    return SteerAlong(RouteTo(ready), vs, {});
  }
  const float offX = std::clamp(-u * 0.08f, -1.0f, 1.0f) * -endSign;
  const glm::vec3 right = AutoplayPlanner::RightOf(fwd);
  const glm::vec3 d = Flat(tug_->transform().position()) - p;
  const glm::vec2 tl(glm::dot(d, right), glm::dot(d, fwd));
  const float behind = halfLength_ + tugHalfLength_;
  const bool lined = tl.y * endSign > halfLength_ && std::abs(tl.x - offX) < 1.2f;
  if (!lined) return SteerAlong(RouteTo({offX, 0, endSign * (behind + 1.5f)}), vs, {});
  const glm::vec3 contact = p + right * offX + fwd * (endSign * (behind - 0.4f));
  return SteerAlong(contact, vs, fwd * (-endSign * std::min(std::abs(dv) * 2.0f, 1.2f)));
}

void AutoplayBot::Touch(std::vector<BotTouch>& out, platform::Engine& /*engine*/, const Steer& steer) {
  if (!steer.push) {
    // A held finger pushes the tug on the way it last pointed: coasting means lifting it.
    Release(out);
    return;
  }
  TugMover* t = tug_.get();
  const glm::vec3 camForward = t && t->mainCamera ? t->mainCamera->transform().forward() : glm::vec3(0, 0, 1);
  const glm::vec2 drag = DragForWorldDirection(steer.direction, camForward);
  const glm::vec2 screen = platform::Screen::size();
  const float pixelsPerPoint = PixelsPerPoint();
  if (!down_) {
    anchor_ = {screen.x * 0.5f, screen.y * 0.45f};
    out.push_back({BotTouch::Kind::Down, anchor_});
    lastPosition_ = anchor_;
    down_ = true;
    dragging_ = false;
    return;
  }
  if (!dragging_) {
    // Past the drag threshold: the joystick's base settles here.
    base_ = anchor_ + drag * (kDragStartPoints * pixelsPerPoint);
    out.push_back({BotTouch::Kind::Move, base_});
    lastPosition_ = base_;
    dragging_ = true;
    return;
  }
  lastPosition_ = base_ + drag * (kReachPoints * pixelsPerPoint);
  out.push_back({BotTouch::Kind::Move, lastPosition_});
}

void AutoplayBot::Release(std::vector<BotTouch>& out) {
  if (!down_) return;
  out.push_back({BotTouch::Kind::Up, lastPosition_});
  down_ = false;
  dragging_ = false;
}

}  // namespace Keelhart
