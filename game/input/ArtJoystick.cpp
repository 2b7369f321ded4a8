/*
 * Turns presses on a touch area into either a level start or a steering vector. A press puts base
 * and knob at the finger, later moves shift the knob alone, and the readers derive the direction
 * from the distance between the two, so no separate drag value is stored. `active` gates both
 * moving and reading.
 */
#include "game/input/ArtJoystick.h"

#include <cmath>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace Keelhart {

using CorvaneTools::ECSGame::Locations::MainMenuWindow;

// The latest one to wake takes over `instance_`. Hide also overrides the default of `Shown`, so
// the graphics stay hidden until Show is called.
void ArtJoystick::Awake() {
  instance_ = this;
  Hide();
}

void ArtJoystick::OnDestroy() {
  // A newer joystick may have registered already; its pointer must survive the end of this one.
  if (instance_ == this) instance_ = nullptr;
}

void ArtJoystick::OnApplicationPause(bool /*paused*/) { active = false; }

void ArtJoystick::OnPointerDown(platform::PointerEventData& e) {
  if (MainMenuWindow* menu = MainMenuWindow::Find(); menu && menu->shown()) {
    // The tap only starts the level: no base, no knob, no drag for this press.
    menu->OnPlayPressed();
    return;
  }
  BeginDrag(e);
  onTouch.Invoke(e.position);
  onPointerDown.Invoke();
}

void ArtJoystick::OnPointerUp(platform::PointerEventData& /*e*/) {
  if (MainMenuWindow::IsShown()) return;
  EndDrag();
  onPointerUp.Invoke();
}

void ArtJoystick::OnDrag(platform::PointerEventData& e) {
  if (!active) return;
  glm::vec2 off = LocalPoint(e.position) - startTouchPosition;
  const float len = glm::length(off);
  // Limits the length but keeps the direction: with maxDistance 200, an offset of (300, 400) has
  // length 500 and is scaled by 0.4 to (120, 160).
  if (len > maxDistance) off *= maxDistance / len;
  if (platform::RectTransform* base = joy1.get()) {
    if (platform::RectTransform* knob = joy2.get())
      knob->localPosition = base->localPosition + glm::vec3(off, 0.0f);
  }
}

void ArtJoystick::BeginDrag(const platform::PointerEventData& e) {
  const glm::vec2 p = LocalPoint(e.position);
  // Only the graphics depend on `Shown`; the drag becomes active either way, so steering also
  // works with hidden base and knob.
  SetGraphicsShown(Shown);
  startTouchPosition = p;
  for (platform::RectTransform* r : {joy1.get(), joy2.get()})
    if (r) r->localPosition = glm::vec3(p, 0.0f);
  active = true;
}

void ArtJoystick::EndDrag() {
  SetGraphicsShown(false);
  active = false;
}

void ArtJoystick::Show() {
  Shown = true;
  SetGraphicsShown(true);
}

void ArtJoystick::Hide() {
  Shown = false;
  SetGraphicsShown(false);
  active = false;
}

glm::vec2 ArtJoystick::GetDir() const {
  if (!active || maxDistance <= 0) return {0, 0};
  platform::RectTransform* base = joy1.get();
  platform::RectTransform* knob = joy2.get();
  if (!base || !knob) return {0, 0};
  return glm::vec2(knob->localPosition - base->localPosition) / maxDistance;
}

glm::vec3 ArtJoystick::GetDir2() const {
  platform::Camera* cam = platform::Camera::main();
  const glm::vec3 forward = cam ? cam->transform().forward() : glm::vec3(0, 0, 1);
  return ScreenToWorldDir(GetDir(), forward);
}

// The result has length 1 whatever the drag's length, and a zero drag gives the camera's flat
// heading, so test GetDir for "no input". With the camera facing +z, a drag of (1, 0) gives a = 90
// degrees and the result (1, 0, 0).
glm::vec3 ArtJoystick::ScreenToWorldDir(glm::vec2 dir, glm::vec3 cameraForward) {
  glm::vec3 f(cameraForward.x, 0.0f, cameraForward.z);
  const float fl = glm::length(f);
  // A camera looking straight down has no horizontal heading to normalise; +z stands in for it.
  f = fl > 1e-6f ? f / fl : glm::vec3(0, 0, 1);
  // Signed angle from the drag to screen-up, counter-clockwise positive; a zero drag gives 0.
  const float a = glm::length(dir) > 0 ? std::atan2(dir.x, dir.y) : 0.0f;
  // A positive turn about up takes +z towards +x.
  const float c = std::cos(a), s = std::sin(a);
  return {f.x * c + f.z * s, 0.0f, -f.x * s + f.z * c};
}

glm::vec2 ArtJoystick::LocalPoint(glm::vec2 screenPosition) const {
  glm::vec2 local(0.0f);
  if (auto* rect = dynamic_cast<const platform::RectTransform*>(&transform()))
    platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPosition, eventCamera, local);
  return local;
}

void ArtJoystick::SetGraphicsShown(bool shown) {
  for (platform::RectTransform* r : {joy1.get(), joy2.get()})
    if (r) r->sceneObject().SetActive(shown);
}

}  // namespace Keelhart
