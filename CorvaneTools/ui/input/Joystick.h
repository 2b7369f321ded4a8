#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools {

/// A virtual joystick on a UI rectangle (usually full-screen): a drag turns into a direction of
/// length 0..1, with the arrow keys or WASD as a fallback. The first pointer that begins a drag
/// drives it until it ends that drag; neither a second finger nor a finger during keyboard use
/// takes over. Positions are in the joystick rectangle's local units. The most recently created one
/// is `instance`.
class Joystick : public platform::Component,
                 public platform::IBeginDragHandler,
                 public platform::IDragHandler,
                 public platform::IEndDragHandler {
 public:
  static inline Joystick* instance = nullptr;

  /// The base stays where it was placed instead of jumping under the finger.
  bool isFixed = false;
  /// Drag length in local units that gives a full deflection.
  float maxDistance = 150.0f;
  /// The base graphic.
  platform::RectRef originView;
  /// The knob graphic.
  platform::RectRef pointerView;
  static constexpr int32_t noTouchId = -10;
  /// The joystick's own rectangle, taken when it starts.
  platform::RectRef rect;
  /// Direction of the last non-zero deflection in degrees: 0 up, +90 left, -90 right, -180 down.
  float angle = 0.0f;
  /// Current deflection, length 0..1, screen axes (x right, y up).
  glm::vec2 dragDir{0.0f};
  /// Allows the keyboard fallback.
  bool keyboard = true;
  static constexpr int32_t keyboardTouchId = -3;

  /// Id of what drives the joystick: a pointer id, keyboardTouchId, or noTouchId.
  [[nodiscard]] int32_t touchId() const { return _touchId; }
  /// Something (a pointer or a key) deflects the stick.
  [[nodiscard]] bool isMoving() const { return _touchId != noTouchId; }
  /// Writing any value releases the stick.
  void SetIsMoving(bool) { SetTouchId(noTouchId); }
  /// A real pointer drives the stick.
  [[nodiscard]] bool isDragging() const { return _touchId != keyboardTouchId && _touchId != noTouchId; }

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnBeginDrag(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;
  void OnEndDrag(platform::PointerEventData& e) override;

  /// Applies a deflection in local units: clamps it to maxDistance, sets dragDir and angle, places
  /// the knob and turns the base.
  void ApplyDeflection(glm::vec2 v);
  /// The base's position in the joystick rectangle.
  [[nodiscard]] glm::vec2 basePosition() const;

 private:
  void SetTouchId(int32_t id);
  [[nodiscard]] bool LocalPoint(const platform::PointerEventData& e, glm::vec2& local) const;
  void UpdateKeyboard();

  int32_t _touchId = noTouchId;
};

/// Turns a joystick's state into events, each frame after the joystick has seen its input:
/// `eDragged` once a frame while the stick is deflected, `eReleased` once when it stops. The most
/// recently created one is `instance`.
class JoystickEvents : public platform::Component {
 public:
  static inline JoystickEvents* instance = nullptr;

  /// The joystick it watches (Joystick::instance when null at start).
  platform::Ref<Joystick> joystick;
  platform::Event<> eDragged;
  platform::Event<> eReleased;
  bool lastMoving = false;

  /// After the default order, so that the joystick's drags and keys of this frame are in.
  JoystickEvents() { SetExecutionOrder(1); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
};

}  // namespace CorvaneTools
