/*
 * Answers whether a touch lands on the UI by raycasting through the dispatcher. FingersAboveUI()
 * asks IterateUIUnderFingers(), which refreshes its cached list through IterateUIUnderPos() only
 * when real time has moved on, so repeated queries at one moment share the raycasts.
 */
#include "CorvaneTools/ui/UIUnderPos.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::ui {

void UIUnderPos::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void UIUnderPos::IterateUIUnderPos(glm::vec2 screenPos, const std::function<void(platform::SceneObject&)>& onUIUnderPos) {
  // Without a dispatcher there is nothing to ask, and `hits` keeps its earlier content.
  if (!platform::EventSystem::current()) return;
  hits = platform::EventSystem::RaycastAll(screenPos);
  const platform::SceneObject* worldRoot = rootTransformOfWorld.get();
  const platform::SceneObject* worldCanvas = rootOfWorld ? &rootOfWorld->sceneObject() : nullptr;
  for (const auto& hit : hits) {
    platform::SceneObject* o = hit.gameObject.get();
    if (!o) continue;
    // Hits are judged by the top of their parent chain, so the two world references exclude
    // elements only when they are top-level objects. An unset one excludes nothing.
    platform::SceneObject* root = o;
    while (root->parent()) root = root->parent();
    if (root == worldRoot || root == worldCanvas) continue;
    onUIUnderPos(*o);
  }
}

void UIUnderPos::IterateUIUnderFingers(const std::function<void(platform::SceneObject&)>& onUIUnderPos) {
  const auto now = static_cast<float>(sceneObject().engine().realtimeSinceStartup());
  if (now > underFingersLastTime) {
    underFingersLastTime = now;
    uiUnderFingers.clear();
    auto collect = [this](platform::SceneObject& o) { uiUnderFingers.emplace_back(&o); };
    // An element under two fingers is collected twice.
    if (platform::Input::touchCount() > 0)
      for (const platform::Touch& t : platform::Input::touches()) IterateUIUnderPos(t.position, collect);
    else
      IterateUIUnderPos(platform::Input::mousePosition(), collect);
  }
  // The list may be older than this call, so elements destroyed since are skipped.
  for (auto& ref : uiUnderFingers)
    if (platform::SceneObject* o = ref.get()) onUIUnderPos(*o);
}

bool UIUnderPos::FingersAboveUI() {
  bool any = false;
  IterateUIUnderFingers([&](platform::SceneObject&) { any = true; });
  return any;
}

}  // namespace CorvaneTools::ui
