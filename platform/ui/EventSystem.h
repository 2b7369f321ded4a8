#pragma once
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

/// The UI event dispatcher. Each frame (in its Update) it casts every pointer that needs it
/// (touches, else the mouse as id -1; the canvases laid out first) into the raycast-target
/// graphics, and sends enter, exit, down, up, click, begin-drag, drag and end-drag events to the
/// topmost hit's handlers.
/// While disabled it sends nothing; pointers that go down then are ignored until they are lifted.
class EventSystem : public Component {
 public:
  /// Movement in pixels from the press point before a drag begins.
  int pixelDragThreshold = 10;
  /// Two clicks closer than this (real seconds) count as a double click.
  float doubleClickTime = 0.3f;

  /// The most recently enabled dispatcher, or null.
  [[nodiscard]] static EventSystem* current();

  /// Every raycast-target graphic under a screen point, topmost first (the canvases laid out first
  /// when they were not yet this frame).
  [[nodiscard]] static std::vector<RaycastResult> RaycastAll(glm::vec2 screenPosition);

  [[nodiscard]] SceneObject* currentSelectedGameObject() const { return selected_.get(); }
  /// Moves the keyboard focus: deselect on the old object, select on the new one.
  void SetSelectedGameObject(SceneObject* object);
  /// Whether the pointer is over a UI graphic (as of this frame's processing).
  [[nodiscard]] bool IsPointerOverGameObject(int pointerId = -1) const;
  /// The pointers being tracked, by id.
  [[nodiscard]] const std::map<int, PointerEventData>& pointers() const { return pointers_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void ProcessTouches();
  void ProcessMouse();
  [[nodiscard]] static std::vector<RaycastResult> RaycastLaidOut(glm::vec2 screenPosition);
  void Raycast(PointerEventData& data);
  /// Raycast unless the pointer is new, moved, pressed or released, or its hit left the screen.
  void RaycastIfChanged(PointerEventData& data, bool created, bool pressedOrReleased);
  void ProcessPress(PointerEventData& data, bool pressed, bool released, bool leaveOnRelease);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
  void DeselectIfSelectionChanged(SceneObject* currentOverGo);
  void CancelPointer(PointerEventData& data);

  std::map<int, PointerEventData> pointers_;
  bool dispatching_ = false;
  /// The canvases were laid out in this Update.
  bool laidOut_ = false;
  /// A handler switched the dispatcher off while it was sending: it sends nothing more this frame.
  bool halted_ = false;
  /// The pointer whose release is being sent: it is not held down any more.
  std::optional<int> releasing_;
  /// Pointers that went down while disabled (or not seen going down): ignored until lifted.
  std::map<int, bool> ignored_;
  Ref<SceneObject> selected_;
};

}  // namespace platform
