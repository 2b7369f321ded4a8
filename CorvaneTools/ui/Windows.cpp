#include "CorvaneTools/ui/Windows.h"

#include <algorithm>
#include <cmath>

#include "CorvaneTools/ui/ScreenSettings.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::ui {

using platform::SceneObject;

void Window::OnClosePressed() { SetShown(false); }

bool Window::shown() const { return sceneObject().activeSelf(); }

void Window::SetShown(bool show) {
  if (show && closeOthers) Windows::CloseAllBut(this);
  if (show) Windows::Fit(*this);
  sceneObject().SetActive(show);
}

platform::Routine Window::DelayedShow(platform::Ref<Window> window, float delay) {
  // Real time: a paused game still opens its end-of-level windows.
  co_await platform::WaitForSecondsRealtime{delay};
  // The window may be destroyed during the wait, so the Ref is resolved only now and an empty one
  // ends the routine quietly.
  if (Window* w = window.get()) w->SetShown(true);
}

platform::RoutineHandle Window::StartOnStack(platform::Routine routine) {
  // Owned by the stack when it can run routines, so that it ends with the stack.
  if (Windows* stack = Windows::instance(); stack && stack->isActiveAndEnabled()) return stack->StartRoutine(std::move(routine));
  // With no enabled stack the engine runs the routine instead, and the StopAllRoutines call in
  // CloseAll, made on the stack, is not addressed to it.
  return platform::Engine::Current().RunRoutine(std::move(routine));
}

void Windows::Awake() {
  instance_ = this;
  windows.clear();
  for (Window* w : sceneObject().GetComponentsInChildren<Window>(true)) windows.emplace_back(w);
  if (fillParentRect) {
    platform::RectTransform& rt = platform::EnsureRectTransform(sceneObject());
    rt.SetPivot(glm::vec2(0.5f));
    rt.Stretch();
    rt.localRotation = glm::quat(1, 0, 0, 0);
    rt.localScale = glm::vec3(1.0f);
  }
}

void Windows::OnDestroy() {
  // A newer stack may already have replaced this one, and destroying the older must not clear the
  // newer's registration.
  if (instance_ == this) instance_ = nullptr;
}

void Windows::LateUpdate() {
  // Again every frame: the screen may have turned or changed size, and a window may have been
  // activated without being shown through the stack.
  for (size_t i = 0; i < windows.size(); ++i)
    if (Window* w = windows[i].get(); w && w->shown()) Fit(*w);
  nothingShownAfterLoop = !anyShown();
  ShowBack(backShown());
}

bool Windows::backShown() const { return anyShown(); }

void Windows::ShowBack(bool show) {
  if (SceneObject* back = backParent.get()) back->SetActive(show);
}

Window* Windows::Get(const std::string& name) {
  Windows* stack = instance_;
  if (!stack) return nullptr;
  for (auto& ref : stack->windows)
    if (Window* w = ref.get(); w && w->sceneObject().name() == name && OrientationOk(w)) return w;
  return nullptr;
}

Window* Windows::GetExact(std::type_index type) {
  Windows* stack = instance_;
  if (!stack) return nullptr;
  // typeid of the dereferenced window gives its dynamic type, so an instance of a derived class
  // does not match its base.
  for (auto& ref : stack->windows)
    if (Window* w = ref.get(); w && std::type_index(typeid(*w)) == type && OrientationOk(w)) return w;
  return nullptr;
}

bool Windows::anyShown() {
  Windows* stack = instance_;
  if (!stack) return false;
  for (auto& ref : stack->windows)
    if (Window* w = ref.get(); w && w->shown()) return true;
  return false;
}

void Windows::CloseAll() {
  // A delayed show started on the stack would otherwise open its window after everything closed.
  if (Windows* stack = instance_) stack->StopAllRoutines();
  CloseAllBut(nullptr);
}

void Windows::CloseAllBut(const Window* exception) {
  Windows* stack = instance_;
  if (!stack) return;
  // By index: hiding a window may run code that opens another.
  for (size_t i = 0; i < stack->windows.size(); ++i)
    if (Window* w = stack->windows[i].get(); w && w != exception && w->shown()) w->SetShown(false);
}

bool Windows::portrait() {
  const auto o = platform::Screen::orientation();
  return o == platform::ScreenOrientation::Portrait || o == platform::ScreenOrientation::PortraitUpsideDown;
}

WindowOrientation Windows::screenOrientation() { return portrait() ? WindowOrientation::Portrait : WindowOrientation::Landscape; }

bool Windows::OrientationOk(const Window* w) {
  if (!w) return false;
  switch (w->orientation) {
    case WindowOrientation::Both: return true;
    case WindowOrientation::Portrait: return portrait();
    case WindowOrientation::Landscape: return !portrait();
  }
  return false;
}

float Windows::FitScale(glm::vec2 safeSize, glm::vec2 designSize) {
  float s = 1.0f;
  if (designSize.x > 0 && safeSize.x > 0) s = std::min(s, safeSize.x / designSize.x);
  if (designSize.y > 0 && safeSize.y > 0) s = std::min(s, safeSize.y / designSize.y);
  return std::isfinite(s) && s > 0 ? s : 1.0f;
}

void Windows::Fit(Window& w) {
  if (!w.fitSafeArea) return;
  platform::RectTransform* rt = platform::RectTransform::Of(&w.transform());
  platform::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  const glm::vec2 screen = platform::Screen::size();
  if (!parent || screen.x <= 0 || screen.y <= 0) return;
  // The safe area as fractions of the screen, which the stack's rectangle covers.
  const ScreenMargins m = ScreenSettings::margins();
  glm::vec2 lo(static_cast<float>(m.leftMargin) / screen.x, static_cast<float>(m.bottomMargin) / screen.y);
  glm::vec2 hi(1.0f - static_cast<float>(m.rightMargin) / screen.x, 1.0f - static_cast<float>(m.topMargin) / screen.y);
  lo = glm::clamp(lo, glm::vec2(0.0f), glm::vec2(1.0f));
  hi = glm::clamp(hi, glm::vec2(0.0f), glm::vec2(1.0f));
  if (hi.x <= lo.x || hi.y <= lo.y) lo = glm::vec2(0.0f), hi = glm::vec2(1.0f);  // nonsense margins
  const glm::vec2 safe = parent->rect().size() * (hi - lo);
  const bool wide = screen.x > screen.y && w.designSizeWide.x > 0 && w.designSizeWide.y > 0;
  const float s = FitScale(safe, wide ? w.designSizeWide : w.designSize);
  // Anchored to the safe area and scaled about its centre: laid out 1/s as large as the area, it
  // covers exactly the area once scaled.
  rt->SetAnchors(lo, hi);
  rt->SetPivot(glm::vec2(0.5f));
  rt->SetAnchoredPosition(glm::vec2(0.0f));
  rt->SetSizeDelta(safe * (1.0f / s - 1.0f));
  rt->localRotation = glm::quat(1, 0, 0, 0);
  rt->localScale = glm::vec3(s, s, 1.0f);
}

Window* Windows::CreateFromTemplate(const platform::Template& tpl, const std::function<bool(Window*)>& matches,
                                    const std::string& typeName) {
  platform::Engine& engine = sceneObject().engine();
  Window* found = nullptr;
  {
    // Hidden before anything in it wakes: its components start when it is first shown.
    platform::Engine::BuildScope scope(engine);
    SceneObject* copy = engine.Instantiate(tpl, &sceneObject());
    for (Window* w : copy->GetComponentsInChildren<Window>(true))
      if (!found && matches(w)) found = w;
    if (!found) {
      platform::Log::Error("Window template '" + tpl.name() + "' has no window of type " + typeName);
      SceneObject::DestroyImmediate(copy);
      return nullptr;
    }
    found->sceneObject().SetActive(false);
  }
  // Only the matched window joins the list; other windows inside the same copy are not registered
  // by this call.
  windows.emplace_back(found);
  return found;
}

}  // namespace CorvaneTools::ui
