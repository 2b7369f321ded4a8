#pragma once
#include <boost/describe.hpp>
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "CorvaneTools/ui/input/TouchesManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Settings.h"
#include "platform/render/AnimationClip.h"

namespace platform {
class Camera;
class ClipPlayer;
class RectTransform;
class UIImage;
}  // namespace platform

namespace CorvaneTools {

/// The pictures of the touch markers, by procedural sprite name.
class TouchSettings : public platform::SettingsScriptable<TouchSettings> {
 public:
  static constexpr const char* kSettingsName = "TouchSettings";
  std::string picNormal = "SoftCircle";
  std::string picPressed = "Circle";
  /// No warning when a picture is missing.
  bool okIfNoPics = false;
  BOOST_DESCRIBE_CLASS(TouchSettings, (), (picNormal, picPressed, okIfNoPics), (), ())
};

/// One marker under a finger: appears, idles, plays a tap and disappears through its clips.
class TouchView : public platform::Component {
 public:
  platform::Ref<platform::ClipPlayer> anim;
  std::shared_ptr<platform::AnimationClip> appear, disappear, idle;
  platform::Ref<platform::UIImage> picPressed, picNotPressed;
  /// The rectangle the marker is placed in (its parent when unset).
  platform::Ref<platform::SceneObject> parentRect;
  /// The camera of the UI for screen-to-local conversion (null for an overlay canvas).
  platform::Ref<platform::Camera> uiCamera;
  /// A clip other than idle plays; idle follows when it ends.
  bool isTapping = false;

  [[nodiscard]] glm::vec2 screenPos() const { return _screenPos; }
  /// Places the marker over a screen point.
  void SetScreenPos(glm::vec2 screen);
  /// Places the marker over a world point, through the main camera.
  void SetTargetWorldPos(const glm::vec3& world);
  void Appear();
  void Disappear();
  /// Seconds the disappear clip lasts (0 without one).
  [[nodiscard]] float disappearLength() const { return disappear ? disappear->length() : 0.0f; }

  void OnEnable() override;
  void Update() override;

 private:
  void Play(const std::shared_ptr<platform::AnimationClip>& clip, bool tap);
  glm::vec2 _screenPos{0.0f};
};

/// Draws a marker under every finger (for screen recordings) while `showTouches` is set. Markers are
/// copies of `touchViewTemplate`, kept in a pool; the most recently created view is `instance`.
class TouchesView : public platform::Component {
 public:
  static inline TouchesView* instance = nullptr;

  /// The marker to copy (usually an inactive child of this object).
  platform::Ref<TouchView> touchViewTemplate;
  platform::Ref<platform::Camera> uiCamera;
  int32_t StartCount = 2;
  std::deque<platform::Ref<TouchView>> pool;
  bool showTouches = false;
  /// The manager's touches by id, rebuilt each frame (empty while touches are not shown).
  std::map<int32_t, Touch> touchesFromInput;
  std::map<int32_t, platform::Ref<TouchView>> touchViewsFromInputTouches;

  /// An idle marker from the pool, or a new copy of the template; null without a template.
  TouchView* CreateTouch();
  /// Hides a marker and keeps it for later.
  void ReturnToPool(TouchView* view);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  platform::Routine DisappearThenPool(platform::Ref<TouchView> view);
};

}  // namespace CorvaneTools
