#pragma once
#include <exception>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Camera;
class Canvas;
class Graphic;

/// A graphic under a screen point.
struct RaycastResult {
  Ref<SceneObject> gameObject;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  glm::vec2 screenPosition{0.0f};
  glm::vec3 worldPosition{0.0f};
  int sortingOrder = 0;
  /// Drawing index inside its canvas; larger is on top.
  int depth = 0;
  [[nodiscard]] bool isValid() const { return static_cast<bool>(gameObject); }
};

/// One pointer (the mouse as id -1, or a finger) as the event dispatcher tracks it. Screen
/// positions are pixels, origin bottom-left.
class PointerEventData {
 public:
  int pointerId = -1;
  glm::vec2 position{0.0f};
  /// Movement since the previous frame.
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  /// The object the pointer is over (the topmost hit).
  Ref<SceneObject> pointerEnter;
  /// The object that took the press (its pointer-down or click handler).
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  /// The object that takes drags for this press.
  Ref<SceneObject> pointerDrag;
  std::vector<Ref<SceneObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;
  bool pressed = false;  ///< held down as the dispatcher saw it

  /// The camera of the canvas hit at the press (null for overlays): for screen-to-local conversion.
  [[nodiscard]] Camera* pressEventCamera() const;
  [[nodiscard]] Camera* enterEventCamera() const;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e, glm::vec2 scrollDelta) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

/// Sends events to the handler components of an object.
struct ExecuteEvents {
  /// Calls `f` on every active, enabled component of `target` that implements H; true when there was
  /// one. A handler that throws is logged and the others still run.
  template <class H, class F>
  static bool Execute(SceneObject* target, F&& f) {
    if (!target || target->isDestroyed()) return false;
    std::vector<std::pair<Ref<Component>, H*>> handlers;
    for (auto& c : target->components())
      if (c->isActiveAndEnabled())
        if (auto* h = dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get(), h);
    for (auto& [ref, h] : handlers) {
      if (!ref || !ref->isActiveAndEnabled()) continue;
      try {
        f(*h);
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
    return !handlers.empty();
  }
  /// The nearest object from `root` upwards that has an active handler H, or null.
  template <class H>
  [[nodiscard]] static SceneObject* GetEventHandler(SceneObject* root) {
    for (SceneObject* o = root; o; o = o->parent())
      for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
    return nullptr;
  }
  /// Execute on the nearest object that handles H; returns that object or null.
  template <class H, class F>
  static SceneObject* ExecuteHierarchy(SceneObject* root, F&& f) {
    SceneObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, std::forward<F>(f));
    return target;
  }
};

}  // namespace platform
