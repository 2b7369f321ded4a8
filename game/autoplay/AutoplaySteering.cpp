#include "game/autoplay/AutoplaySteering.h"

#include <cmath>

#include "game/autoplay/AutoplayProbes.h"
#include "game/autoplay/AutoplayTuning.h"
#include "game/boats/TugMover.h"
#include "game/input/ArtJoystick.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"

namespace Keelhart {

using namespace AutoplayTuning;

namespace {

constexpr float kPi = 3.14159265f;

/// Screen pixels per point of the joystick's canvas. Strokes measured in points make the same
/// deflections on every screen, so a run does not depend on the window's size.
float PixelsPerPoint() {
  if (const ArtJoystick* a = ArtJoystick::instance())
    if (const auto* c = a->sceneObject().GetComponentInParent<platform::Canvas>()) return c->scaleFactor();
  return platform::Canvas::ScaleFactorFor(platform::Screen::size(), {1080.0f, 1920.0f}, 0.5f);
}

}  // namespace

glm::vec2 AutoplaySteering::DragForWorldDirection(const glm::vec3& world, const glm::vec3& cameraForward) {
  // The tug turns the flattened camera forward by the drag's clockwise angle from screen-up.
  const glm::vec3 f = autoplay::FlatUnit(cameraForward);
  const glm::vec3 w = autoplay::FlatUnit(world, f);
  float a = std::atan2(w.x, w.z) - std::atan2(f.x, f.z);
  if (a > kPi) a -= 2 * kPi;
  if (a < -kPi) a += 2 * kPi;
  return {std::sin(a), std::cos(a)};
}

void AutoplaySteering::Steer(std::vector<BotTouch>& out, const TugPush& push, const TugMover* tug) {
  if (!push.push) {
    // A held finger pushes the tug on the way it last pointed: coasting means lifting it.
    Release(out);
    return;
  }
  const glm::vec3 camForward = tug && tug->mainCamera ? tug->mainCamera->transform().forward() : glm::vec3(0, 0, 1);
  const glm::vec2 drag = DragForWorldDirection(push.direction, camForward);
  const glm::vec2 screen = platform::Screen::size();
  const float pixelsPerPoint = PixelsPerPoint();
  Finger& f = finger_;
  if (!f.down) {
    f.anchor = {screen.x * kFingerX, screen.y * kFingerY};
    out.push_back({BotTouch::Kind::Down, f.anchor});
    f.lastPosition = f.anchor;
    f.down = true;
    f.dragging = false;
    return;
  }
  if (!f.dragging) {
    // Past the drag threshold: the joystick's base settles here.
    f.base = f.anchor + drag * (kDragStartPoints * pixelsPerPoint);
    out.push_back({BotTouch::Kind::Move, f.base});
    f.lastPosition = f.base;
    f.dragging = true;
    return;
  }
  f.lastPosition = f.base + drag * (kReachPoints * pixelsPerPoint);
  out.push_back({BotTouch::Kind::Move, f.lastPosition});
}

void AutoplaySteering::Release(std::vector<BotTouch>& out) {
  if (!finger_.down) return;
  out.push_back({BotTouch::Kind::Up, finger_.lastPosition});
  finger_.down = false;
  finger_.dragging = false;
}

}  // namespace Keelhart
