/*
 * Turns each frame's touches or mouse state into press, click, drag, hover and scroll calls on
 * scene objects. Update picks the input source, and each pointer keeps one PointerEventData in
 * pointers_ between frames. For each pointer the order is fixed: refresh the hit, then handle
 * press and release, then hover, then drag, because the later steps read what the earlier ones
 * stored. A handler may disable the system in the middle of this, so halted_ is tested between
 * steps and ends the dispatch.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectMask2D.h"

namespace platform {
namespace {

// Kept in the order of enabling, so the last entry is the current system. The list is built on
// first use.
std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> list;
  return list;
}

// Groups that let pointers through and masks that cut the point away hide a graphic from pointers.
bool PassesFilters(const Graphic& g, const Canvas& canvas, glm::vec2 screen, Camera* cam) {
  const SceneObject& canvasObject = canvas.sceneObject();
  // Set once a group ignores its parents. From then on the groups further up are skipped, while
  // masks further up still cut the point away.
  bool groupsDone = false;
  for (const SceneObject* o = &g.sceneObject(); o; o = o->parent()) {
    for (auto& c : o->components()) {
      if (c->isDestroyed() || !c->enabled()) continue;
      if (IsA<CanvasGroup>(*c) && !groupsDone) {
        const auto* group = static_cast<const CanvasGroup*>(c.get());
        if (!group->blocksRaycasts) return false;
        // Tested after the group's own `blocksRaycasts`, so a group that ignores its parents can
        // still let the pointer through itself.
        if (group->ignoreParentGroups) groupsDone = true;
      } else if (IsA<RectMask2D>(*c)) {
        auto* rt = RectTransform::Of(&c->transform());
        if (rt && !RectTransformUtility::RectangleContainsScreenPoint(*rt, screen, cam)) return false;
      }
    }
    // Leaves the walk only after the canvas object's own components were looked at, so a group or
    // mask on the canvas itself counts too.
    if (o == &canvasObject) break;
  }
  return true;
}

float Now(const Component& c) { return static_cast<float>(c.sceneObject().engine().realtimeSinceStartup()); }

// The nearest object that is an ancestor of both, where an object counts as its own ancestor: for
// a panel and a button inside it, the panel. Null when either is null or they share no root.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = x->parent())
    for (SceneObject* y = b; y; y = y->parent())
      if (x == y) return x;
  return nullptr;
}

}  // namespace

// Null when the press hit nothing or the object it hit is gone; the canvas is asked only while
// that object is still there.
Camera* PointerEventData::pressEventCamera() const {
  return pointerPressRaycast.canvas && pointerPressRaycast.gameObject ? pointerPressRaycast.canvas->eventCamera() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
  return pointerCurrentRaycast.canvas && pointerCurrentRaycast.gameObject ? pointerCurrentRaycast.canvas->eventCamera()
                                                                           : nullptr;
}

// The system enabled last wins; disabling it hands the role back to the one enabled before it.
EventSystem* EventSystem::current() {
  auto& list = Enabled();
  return list.empty() ? nullptr : list.back();
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screen) {
  Canvas::EnsureAllLaidOut();
  return RaycastLaidOut(screen);
}

// Relies on the caller for an up-to-date layout. Results run front to back, because canvases and
// their graphics are both walked against the drawing order: canvas A with a0, a1 below canvas B
// with b0 gives b0, a1, a0 when all lie under the point.
std::vector<RaycastResult> EventSystem::RaycastLaidOut(glm::vec2 screen) {
  std::vector<RaycastResult> hits;
  auto canvases = Canvas::AllInDrawOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    Camera* cam = canvas->eventCamera();
    const auto& graphics = canvas->graphicsInOrder();
    // The index is tested before it is lowered, so three graphics are visited as 2, 1, 0 and an
    // empty canvas is skipped despite the unsigned type.
    for (size_t i = graphics.size(); i-- > 0;) {
      Graphic* g = graphics[i];
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      if (!RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), screen, cam)) continue;
      if (!PassesFilters(*g, *canvas, screen, cam)) continue;
      RaycastResult r;
      r.gameObject = &g->sceneObject();
      r.graphic = g;
      r.canvas = canvas;
      r.screenPosition = screen;
      RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), screen, cam, r.worldPosition);
      r.sortingOrder = canvas->sortingOrder;
      r.depth = static_cast<int>(i);
      hits.push_back(r);
    }
  }
  return hits;
}

void EventSystem::OnEnable() {
  // Removing first keeps the list free of duplicates and moves a system that is enabled again to
  // the end, where it becomes current.
  std::erase(Enabled(), this);
  Enabled().push_back(this);
}

void EventSystem::OnDisable() {
  std::erase(Enabled(), this);
  for (auto& [id, data] : pointers_) {
    // A pointer still held down is remembered, so that the rest of its press means nothing if the
    // system is enabled again before the lift. The pointer whose release is being handled is left
    // out, as its press is already ending.
    if (data.pressed && id != releasing_) ignored_[id] = true;
    CancelPointer(data);
  }
  // Switched off by a handler of its own events (a click that delays presses): the pointer being
  // handled must outlive the handler, so the list is emptied once the dispatch has returned.
  if (dispatching_)
    halted_ = true;
  else
    pointers_.clear();
}

void EventSystem::OnDestroy() { std::erase(Enabled(), this); }

void EventSystem::SetSelectedGameObject(SceneObject* object) {
  SceneObject* old = selected_.get();
  if (old == object) return;
  // Stored before the handlers run, so a handler that asks for the selection sees the new object.
  selected_ = object;
  if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (object) ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// Answers from the last dispatch without casting. The mouse has id -1; an unknown id, or a finger
// already lifted, gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.pointerEnter;
}

void EventSystem::Update() {
  // Makes the first cast of this frame lay the canvases out again.
  laidOut_ = false;
  dispatching_ = true;
  halted_ = false;
  if (Input::touchCount() > 0)
    ProcessTouches();
  else
    ProcessMouse();
  dispatching_ = false;
  // The delayed half of OnDisable: no reference into pointers_ is in use any more, so the list can
  // be emptied.
  if (std::exchange(halted_, false)) pointers_.clear();
}

void EventSystem::Raycast(PointerEventData& data) {
  // The canvases are laid out for the first hit test of a frame (drawing lays them out for itself):
  // a frame whose pointers rest lays out nothing.
  if (!std::exchange(laidOut_, true)) Canvas::UpdateAllLayouts();
  auto hits = RaycastLaidOut(data.position);
  // The front hit is the topmost graphic. With no hit an empty result replaces the old one, so a
  // stale object is not hovered or pressed.
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::RaycastIfChanged(PointerEventData& data, bool created, bool pressedOrReleased) {
  // Casting into every graphic is much of a frame in which nothing happens. A pointer that stays
  // where it was, with no press or release, keeps its hit while the hit object is still shown;
  // UI that appears under a resting pointer is hovered once the pointer moves or presses.
  const RaycastResult& last = data.pointerCurrentRaycast;
  // A last cast that hit nothing has no graphic and so does not count as gone; otherwise a pointer
  // resting over empty space would cast every frame.
  const bool hitGone = last.graphic && (!last.gameObject || !last.gameObject->activeInHierarchy());
  if (!created && !pressedOrReleased && data.delta == glm::vec2(0.0f) && !hitGone) return;
  Raycast(data);
}

void EventSystem::ProcessTouches() {
  for (const Touch& t : Input::touches()) {
    const int id = t.fingerId;
    const bool pressed = t.phase == TouchPhase::Began;
    const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (!pressed && (ignored_.count(id) || !pointers_.count(id))) {
      // A finger that went down while disabled: ignored until it lifts.
      if (released) ignored_.erase(id);
      continue;
    }
    // A new touch that reuses an ignored id starts afresh.
    ignored_.erase(id);
    const bool created = !pointers_.count(id);
    PointerEventData& data = pointers_[id];
    data.pointerId = id;
    // Gives a new finger a delta of zero instead of a jump from the default position.
    if (created) data.position = t.position;
    data.delta = t.position - data.position;
    data.position = t.position;
    RaycastIfChanged(data, created, pressed || released);
    ProcessPress(data, pressed, released, true);
    if (halted_) return;
    if (released) {
      // Forgets the finger, so its id counts as created next time. `data` refers into the erased
      // entry and must not be used after this.
      pointers_.erase(id);
      continue;
    }
    ProcessMove(data);
    if (halted_) return;
    ProcessDrag(data);
    if (halted_) return;
  }
}

// The mouse is one pointer with id -1 that stays in pointers_ between frames, unlike a finger, so
// its hover survives a release.
void EventSystem::ProcessMouse() {
  const bool created = !pointers_.count(-1);
  PointerEventData& data = pointers_[-1];
  data.pointerId = -1;
  const glm::vec2 pos = Input::mousePosition();
  data.delta = created ? glm::vec2(0.0f) : pos - data.position;
  data.position = pos;
  bool down = Input::GetMouseButtonDown(0);
  bool up = Input::GetMouseButtonUp(0);
  RaycastIfChanged(data, created, down || up);
  if (ignored_.count(-1)) {
    // The release that ends an ignored press lifts the mark but is itself swallowed below. The
    // next press is then handled normally.
    if (up || !Input::GetMouseButton(0)) ignored_.erase(-1);
    down = up = false;
  }
  if (up && !data.pressed) up = false;  // a press this dispatcher never saw
  ProcessPress(data, down, up, false);
  if (halted_) return;
  ProcessMove(data);
  if (halted_) return;
  if (data.pressed) ProcessDrag(data);
  if (halted_) return;
  const glm::vec2 wheel = Input::mouseScrollDelta();
  if (wheel != glm::vec2(0.0f))
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get(),
                                                    [&](IScrollHandler& h) { h.OnScroll(data, wheel); });
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released, bool leaveOnRelease) {
  // The same finger down again before its lift was seen: finish the old press first.
  if (pressed && data.pressed) ProcessPress(data, false, true, false);
  // The old press finished above may have run a handler that disabled the system.
  if (halted_) return;
  SceneObject* over = data.pointerCurrentRaycast.gameObject.get();
  if (pressed) {
    data.pressed = true;
    data.eligibleForClick = true;
    data.delta = glm::vec2(0.0f);
    data.dragging = false;
    // Restored for each press before the potential-drag handlers run; one that clears it lets the
    // drag begin on the first move.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Runs before the down handlers, so an object that selects itself when pressed is not
    // deselected again by the same press.
    DeselectIfSelectionChanged(over);
    if (data.pointerEnter.get() != over) HandlePointerExitAndEnter(data, over);
    if (halted_) return;
    SceneObject* newPressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (halted_) return;
    // With no taker for the down event, the object that would get the click becomes the press
    // target, so that the release can find it.
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    const float now = Now(*this);
    if (newPressed && newPressed == data.pointerPress.get() && now - data.clickTime < doubleClickTime)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = newPressed;
    data.rawPointerPress = over;
    // Looked up apart from the press target, so one object can hold the press while another, such
    // as a list around it, takes the drag.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (SceneObject* drag = data.pointerDrag.get())
      ExecuteEvents::Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
  // Not an alternative to the press branch: a press and release seen in the same frame run both,
  // giving a full click in one call.
  if (released) {
    // Tells OnDisable which pointer is being released. The guard below resets it on each way out,
    // early returns included.
    releasing_ = data.pointerId;
    struct Done {
      std::optional<int>& r;
      ~Done() { r.reset(); }
    } done{releasing_};
    if (SceneObject* press = data.pointerPress.get())
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (halted_) return;
    // A click needs the release to resolve to the object that holds the press. Pressing A and
    // releasing over B sends the up event to A and no click.
    SceneObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    SceneObject* press = data.pointerPress.get();
    if (press && press == clickTarget && data.eligibleForClick)
      ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (halted_) return;
    if (SceneObject* drag = data.pointerDrag.get(); drag && data.dragging)
      ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.pressed = false;
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.dragging = false;
    data.pointerDrag = nullptr;
    // A lifted finger is no longer over anything; the mouse still is.
    if (leaveOnRelease) HandlePointerExitAndEnter(data, nullptr);
  }
}

// Runs even when the pointer rests; an unchanged hit returns early without any events.
void EventSystem::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  SceneObject* drag = data.pointerDrag.get();
  const bool moving = data.delta.x != 0 || data.delta.y != 0;
  if (!moving || !drag) return;
  if (!data.dragging) {
    // In the pixels of the screen the input was made on: a replay at another size begins the drag
    // on the move it began on.
    const glm::vec2 d = (data.position - data.pressPosition) / Input::pixelScale();
    // Compares squared lengths of the way from the press point, so slow moves add up. With a
    // threshold of 10 and a pixel scale of 2, a move of (12, 16) becomes (6, 8), and 36 + 64
    // reaches 100: the drag begins.
    const float threshold = static_cast<float>(pixelDragThreshold);
    if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // A drag taken by another object than the press cancels the press: no click follows.
  if (SceneObject* press = data.pointerPress.get(); press && press != drag) {
    // The press is ended with an up event so its object does not stay held. An object that takes
    // its own drag never gets here and can still be clicked on release.
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again because the handlers above may have disabled the system, which clears the drag
  // target. The move that begins a drag also sends its first OnDrag.
  if ((drag = data.pointerDrag.get()))
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Sends exits from the old object upwards, then enters from the new one upwards, both stopping
// below their common ancestor. Moving between two buttons of one panel exits the first and enters
// the second, while the panel hears nothing.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
  SceneObject* oldEnter = data.pointerEnter.get();
  // Without an old object, perhaps because it was destroyed, there is no chain to walk, so
  // whatever is still in `hovered` gets its exit from there.
  if (!newEnter || !oldEnter) {
    for (auto& h : data.hovered)
      if (SceneObject* o = h.get())
        ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (oldEnter == newEnter) return;
  SceneObject* common = FindCommonRoot(oldEnter, newEnter);
  for (SceneObject* t = oldEnter; t && t != common; t = t->parent()) {
    ExecuteEvents::Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    // Drops references to destroyed objects along with the one just left.
    std::erase_if(data.hovered, [t](const Ref<SceneObject>& r) { return r.get() == t || !r; });
  }
  data.pointerEnter = newEnter;
  for (SceneObject* t = newEnter; t && t != common; t = t->parent()) {
    ExecuteEvents::Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
    data.hovered.emplace_back(t);
  }
}

// Only clears: a press on empty space or on another selectable drops the selection, a press that
// resolves to the selected object keeps it. Selecting the new object is not done here.
void EventSystem::DeselectIfSelectionChanged(SceneObject* currentOverGo) {
  SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (selectable != selected_.get()) SetSelectedGameObject(nullptr);
}

// Ends whatever the pointer had under way, in the order up, end of drag, exit, and without a
// click, so that no control stays pressed, dragged or hovered.
void EventSystem::CancelPointer(PointerEventData& data) {
  if (SceneObject* press = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  if (SceneObject* drag = data.pointerDrag.get(); drag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  data.pointerPress = nullptr;
  data.pointerDrag = nullptr;
  data.dragging = false;
  data.pressed = false;
  HandlePointerExitAndEnter(data, nullptr);
}

}  // namespace platform
