#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class Camera;
}

namespace Keelhart {

/// The game's screen-wide touch area: a tap while the main menu is shown starts the level;
/// otherwise a base and a knob follow the finger (while `Shown`). The latest one is `instance`.
/// Put it on a full-screen rectangle with a raycast-target graphic (an invisible image will do),
/// behind the window stack; base (`joy1`) and knob (`joy2`) are children of it.
class ArtJoystick : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IPointerUpHandler,
                    public platform::IDragHandler {
 public:
  /// Camera for the screen-to-local conversion; null for an overlay canvas.
  platform::Camera* eventCamera = nullptr;
  /// Knob travel, in the area's local units, for a full deflection.
  float maxDistance = 200;
  platform::RectRef joy1;
  platform::RectRef joy2;
  bool active = false;
  bool Shown = true;
  glm::vec2 startTouchPosition{0.0f};
  /// A press outside the main menu, with its screen position.
  platform::Event<glm::vec2> onTouch;
  platform::Event<> onPointerDown;
  platform::Event<> onPointerUp;

  [[nodiscard]] static ArtJoystick* instance() { return instance_; }

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void OnPointerDown(platform::PointerEventData& e) override;
  void OnPointerUp(platform::PointerEventData& e) override;
  void OnDrag(platform::PointerEventData& e) override;

  /// Base and knob appear under the finger from now on.
  void Show();
  /// Base and knob stay hidden.
  void Hide();
  /// (knob - base) / maxDistance while active, else (0, 0).
  [[nodiscard]] glm::vec2 GetDir() const;
  /// The drag as a horizontal world direction relative to the main camera: up is away from it.
  [[nodiscard]] glm::vec3 GetDir2() const;
  /// GetDir2's mapping for a given screen direction and camera forward.
  [[nodiscard]] static glm::vec3 ScreenToWorldDir(glm::vec2 dir, glm::vec3 cameraForward);

 private:
  void BeginDrag(const platform::PointerEventData& e);
  void EndDrag();
  [[nodiscard]] glm::vec2 LocalPoint(glm::vec2 screenPosition) const;
  void SetGraphicsShown(bool shown);

  static inline ArtJoystick* instance_ = nullptr;
};

}  // namespace Keelhart
