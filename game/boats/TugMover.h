#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Camera;
}
namespace CorvaneTools {
class JoystickEvents;
}

namespace Keelhart {

class FloatingMover;
class FloatingRigidbody;

/// The player's tug: while the joystick is dragged it is pushed the way the finger points, relative
/// to the camera; strayed too far from the ship it heads straight back to it.
class TugMover : public platform::Component {
 public:
  /// Farther than this from the ship, the tug ignores the joystick and heads for the ship.
  static constexpr float kMaxShipDistance = 35.0f;

  platform::Ref<FloatingMover> mover;
  platform::Ref<FloatingRigidbody> flRBody;
  platform::Ref<platform::Camera> mainCamera;
  /// The ship's object (its transform is what the tug measures against).
  platform::Ref<platform::SceneObject> ship;

  void SetCanControl(bool canControl);
  /// Subscribed to the joystick's events (JoystickEvents::instance when control was switched on).
  [[nodiscard]] bool canControl() const { return static_cast<bool>(events_); }
  void Init(platform::Camera* camera);
  void OnConfigChanged();
  void Pause();
  void UnPause();
  /// One steering step from the joystick's drag (Joystick::instance's dragDir).
  void Move();
  void Stop();
  /// The world push the tug gets for a screen-space drag with the given camera forward.
  [[nodiscard]] static glm::vec3 SteeringDirection(const glm::vec3& cameraForward, const glm::vec2& dragDir);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Ref<CorvaneTools::JoystickEvents> events_;
  // Paused before its first frame (the level view may start first): Start must not hand it the joystick.
  bool paused_ = false;
  platform::Event<>::Token draggedToken_ = 0, releasedToken_ = 0;
  platform::Event<>::Token configToken_ = 0;
};

}  // namespace Keelhart
