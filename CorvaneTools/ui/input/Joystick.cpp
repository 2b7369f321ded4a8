/*
 * Turns a drag or held keys into a clamped direction, and that state into per-frame events. Both
 * input paths end in ApplyDeflection, which writes dragDir and angle and moves the graphics.
 * SetTouchId records the stick's owner, and whoever holds it shuts out the others until it is
 * released. JoystickEvents only polls isMoving() and compares it with the previous frame.
 */
#include "CorvaneTools/ui/input/Joystick.h"

#include <cmath>

#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"

namespace CorvaneTools {

using platform::Input;
using platform::KeyCode;

void Joystick::Awake() { instance = this; }

void Joystick::Start() {
  rect = &platform::RectOf(*this);
  SetTouchId(noTouchId);
}

void Joystick::OnDisable() { SetTouchId(noTouchId); }

void Joystick::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Ownership changes only here, which keeps the graphics and dragDir in step with it. Release
// zeroes dragDir but leaves angle alone, so the last heading can still be read.
void Joystick::SetTouchId(int32_t id) {
  _touchId = id;
  if (platform::RectTransform* knob = pointerView.get()) knob->sceneObject().SetActive(id != noTouchId);
  if (platform::RectTransform* base = originView.get()) base->sceneObject().SetActive(id != noTouchId || isFixed);
  if (id == noTouchId) dragDir = glm::vec2(0.0f);
}

bool Joystick::LocalPoint(const platform::PointerEventData& e, glm::vec2& local) const {
  // rect is empty until Start has run, hence the fallback to the component's own rectangle.
  const platform::RectTransform* r = rect ? rect.get() : &platform::RectOf(*this);
  return platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, e.position, e.pressEventCamera(), local);
}

glm::vec2 Joystick::basePosition() const {
  const platform::RectTransform* base = originView.get();
  const platform::RectTransform* r = rect ? rect.get() : &platform::RectOf(*this);
  return base ? glm::vec2(r->InverseTransformPoint(base->position())) : glm::vec2(0.0f);
}

void Joystick::OnBeginDrag(platform::PointerEventData& e) {
  if (_touchId != noTouchId) return;
  SetTouchId(e.pointerId);
  glm::vec2 local;
  // A floating base moves to the finger first, because OnDrag measures from basePosition(), which
  // reads originView back. If the point can't be converted, the base stays where it was.
  if (!isFixed && originView && LocalPoint(e, local)) {
    const platform::RectTransform* r = rect ? rect.get() : &platform::RectOf(*this);
    originView->SetPosition(r->TransformPoint(glm::vec3(local, 0.0f)));
  }
}

void Joystick::OnDrag(platform::PointerEventData& e) {
  // Only the pointer that drives the stick steers it: a second finger (or one during keyboard use)
  // would otherwise pull the stick back and forth between the two.
  if (e.pointerId != _touchId) return;
  glm::vec2 local;
  if (LocalPoint(e, local)) ApplyDeflection(local - basePosition());
}

void Joystick::OnEndDrag(platform::PointerEventData& e) {
  if (e.pointerId == _touchId) SetTouchId(noTouchId);
}

void Joystick::ApplyDeflection(glm::vec2 v) {
  // A zero or unusable reach cannot give a direction: treat it as no deflection.
  if (!(maxDistance > 0.0f) || !std::isfinite(v.x) || !std::isfinite(v.y)) v = glm::vec2(0.0f);
  const float s = glm::dot(v, v);
  // With maxDistance 150, v = (300, 0) gives s = 90000 > 22500, so v becomes (150, 0) and dragDir
  // (1, 0). s keeps its value from before the clamp; below it only tells zero from non-zero.
  if (s > maxDistance * maxDistance) v *= maxDistance / std::sqrt(s);
  dragDir = maxDistance > 0.0f ? v / maxDistance : glm::vec2(0.0f);
  // atan2 measures from the right, so 90 is taken off to make up zero. The result isn't wrapped:
  // down-left is -135 - 90 = -225, not 135. A centred stick keeps its previous angle.
  if (s > 0.0f) angle = std::atan2(dragDir.y, dragDir.x) * 57.29578f - 90.0f;
  const glm::vec2 base = basePosition();
  const platform::RectTransform* r = rect ? rect.get() : &platform::RectOf(*this);
  if (platform::RectTransform* knob = pointerView.get())
    knob->SetPosition(r->TransformPoint(glm::vec3(base + dragDir * maxDistance, 0.0f)));
  if (platform::RectTransform* b = originView.get()) b->SetLocalRotationZ(angle);
}

void Joystick::Update() {
  if (keyboard && (_touchId == keyboardTouchId || _touchId == noTouchId)) UpdateKeyboard();
}

void Joystick::UpdateKeyboard() {
  glm::vec2 sum(0.0f);
  if (Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W)) sum += glm::vec2(0, 1);
  if (Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S)) sum += glm::vec2(0, -1);
  if (Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A)) sum += glm::vec2(-1, 0);
  if (Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D)) sum += glm::vec2(1, 0);
  // Tested apart from sum: Up and Down together cancel to zero, yet the keyboard still owns the
  // stick and isMoving() stays true.
  const bool anyHeld = Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W) ||
                       Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S) ||
                       Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A) ||
                       Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
  ApplyDeflection(sum * maxDistance);
  SetTouchId(anyHeld ? keyboardTouchId : noTouchId);
}

void JoystickEvents::Awake() { instance = this; }

void JoystickEvents::Start() {
  if (!joystick) joystick = Joystick::instance;
}

void JoystickEvents::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void JoystickEvents::Update() {
  Joystick* j = joystick.get();
  // A joystick reference that turns null mid-drag counts as stopped, so eReleased still fires
  // once.
  const bool moving = j && j->isMoving();
  if (moving)
    eDragged.Invoke();
  else if (lastMoving)
    eReleased.Invoke();
  lastMoving = moving;
}

}  // namespace CorvaneTools
