#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <boost/core/demangle.hpp>
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace CorvaneTools::ui {

enum class WindowOrientation { Both = 0, Portrait = 1, Landscape = 2 };

class Windows;

/// A full-screen dialog of the window stack: shown exactly while its scene object is active.
class Window : public platform::Component {
 public:
  /// Showing this window hides every other.
  bool closeOthers = true;
  /// The screen orientation in which the window counts as present.
  WindowOrientation orientation = WindowOrientation::Both;
  /// The stack lays the window over the screen's safe area and scales it down uniformly (never up)
  /// so that a box of `designSize` canvas units fits in it: a window drawn for the tall reference
  /// screen stays whole on a short or wide one. Its edges are the safe area's edges.
  bool fitSafeArea = true;
  /// The extent the window's content needs, around its centre.
  glm::vec2 designSize{1080.0f, 1920.0f};
  /// The same on a screen wider than tall, for a window laid out otherwise there; zero: designSize.
  glm::vec2 designSizeWide{0.0f};

  /// Hides the window.
  virtual void OnClosePressed();
  [[nodiscard]] virtual bool shown() const;
  /// Showing with closeOthers first hides every other window.
  virtual void SetShown(bool shown);

  /// The window of exactly type T, or null.
  template <class T>
  static T* Get();
  /// The window of type T or a derived type, made from `tpl` on first use, then shown. Throws
  /// std::logic_error when there is neither such a window nor a template (a scene-setup error).
  template <class T>
  static T* Show(const platform::Template* tpl = nullptr);
  /// Shows the window of type T (or derived) after getDelay(window) seconds of real time.
  template <class T>
  static platform::RoutineHandle ShowWithDelay(std::function<float(T*)> getDelay);
  template <class T>
  static platform::RoutineHandle ShowWithDelay(float delay) {
    return ShowWithDelay<T>([delay](T*) { return delay; });
  }

 private:
  static platform::Routine DelayedShow(platform::Ref<Window> window, float delay);
  static platform::RoutineHandle StartOnStack(platform::Routine routine);
};

/// The stack of windows under the game's UI canvas. At creation it collects every window below it
/// (inactive ones included) and, with fillParentRect, covers its parent. Its late step shows the
/// dimmed background (`backParent`) exactly while backShown() holds. The most recently created one
/// is `instance`.
class Windows : public platform::Component {
 public:
  std::vector<platform::Ref<Window>> windows;
  bool fillParentRect = true;
  /// No window was shown at the end of the last frame.
  static inline bool nothingShownAfterLoop = false;
  platform::Ref<platform::SceneObject> backParent;

  [[nodiscard]] static Windows* instance() { return instance_; }

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  [[nodiscard]] virtual bool backShown() const;
  virtual void ShowBack(bool show);

  /// The first window whose scene object has that name and whose orientation fits, or null.
  static Window* Get(const std::string& name);
  /// The first fitting window of exactly T (or T and derived types with `inheritance`); when there
  /// is none and a template is given, a copy of it is made under the stack, kept and returned
  /// hidden.
  template <class T>
  static T* Get(const platform::Template* tpl = nullptr, bool inheritance = false);
  /// The first fitting window of exactly this type, or null.
  static Window* GetExact(std::type_index type);

  [[nodiscard]] static bool anyShown();
  /// Hides every shown window and drops the shows still waiting for their delay.
  static void CloseAll();
  /// Hides every shown window but `exception`, in list order.
  static void CloseAllBut(const Window* exception);
  /// No window was open at the end of the previous frame and none is open now.
  [[nodiscard]] static bool inputNotBlocked() { return nothingShownAfterLoop && !anyShown(); }
  [[nodiscard]] static bool portrait();
  [[nodiscard]] static WindowOrientation screenOrientation();
  [[nodiscard]] static bool OrientationOk(const Window* w);
  /// The scale the safe-area fit gives a window of `designSize` inside a safe area of `safeSize`
  /// (both in canvas units): at most 1, and 1 for an empty size.
  [[nodiscard]] static float FitScale(glm::vec2 safeSize, glm::vec2 designSize);
  /// Applies the safe-area fit to `w` (see Window::fitSafeArea), when it is a rectangle under a
  /// rectangle. Showing a window does it, and the stack's late step again for every shown window.
  static void Fit(Window& w);

 private:
  /// Builds the template under the stack, hidden, and returns its first window that `matches`.
  Window* CreateFromTemplate(const platform::Template& tpl, const std::function<bool(Window*)>& matches,
                             const std::string& typeName);
  static inline Windows* instance_ = nullptr;
};

template <class T>
T* Windows::Get(const platform::Template* tpl, bool inheritance) {
  static_assert(std::is_base_of_v<Window, T>);
  Windows* stack = instance_;
  if (!stack) return nullptr;
  auto matches = [inheritance](Window* w) {
    return inheritance ? dynamic_cast<T*>(w) != nullptr : std::type_index(typeid(*w)) == std::type_index(typeid(T));
  };
  for (auto& ref : stack->windows) {
    Window* w = ref.get();
    if (w && OrientationOk(w) && matches(w)) return dynamic_cast<T*>(w);
  }
  if (!tpl) return nullptr;
  return dynamic_cast<T*>(stack->CreateFromTemplate(*tpl, matches, boost::core::demangle(typeid(T).name())));
}

template <class T>
T* Window::Get() {
  return Windows::Get<T>(nullptr, false);
}

template <class T>
T* Window::Show(const platform::Template* tpl) {
  T* w = Windows::Get<T>(tpl, true);
  if (!w)
    throw std::logic_error("No window of type " + boost::core::demangle(typeid(T).name()) +
                           " in the window stack and no template to make one");
  w->SetShown(true);
  return w;
}

template <class T>
platform::RoutineHandle Window::ShowWithDelay(std::function<float(T*)> getDelay) {
  T* w = Windows::Get<T>(nullptr, true);
  if (!w) {
    platform::Log::Error("ShowWithDelay: no window of type " + boost::core::demangle(typeid(T).name()) +
                         " in the window stack");
    return {};
  }
  return StartOnStack(DelayedShow(platform::Ref<Window>(w), getDelay ? getDelay(w) : 0.0f));
}

}  // namespace CorvaneTools::ui
