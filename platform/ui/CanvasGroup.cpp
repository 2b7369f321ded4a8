/*
 * Combines the settings of the enabled groups on an object and its ancestors, walking upwards
 * until a callback or a group ends the walk. With no group the results are 1 and true.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/SceneObject.h"

namespace platform {
namespace {

template <class F>
void ForEachGroup(const SceneObject& object, F&& f) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    for (auto& c : o->components()) {
      // Asked for every control each frame: a type test by table, not a cast per component.
      if (!IsA<CanvasGroup>(*c)) continue;
      auto* g = static_cast<CanvasGroup*>(c.get());
      if (g->isDestroyed() || !g->enabled()) continue;
      if (!f(*g)) return;
      // Tested after the callback, so a group that ignores its parents still applies its own
      // values.
      if (g->ignoreParentGroups) return;
    }
  }
}

}  // namespace

float CanvasGroup::AlphaOver(const SceneObject& object) {
  float a = 1.0f;
  ForEachGroup(object, [&](CanvasGroup& g) {
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableOver(const SceneObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](CanvasGroup& g) {
    ok = ok && g.interactable;
    // One refusing group settles the answer, so false ends the walk.
    return ok;
  });
  return ok;
}

bool CanvasGroup::BlocksRaycastsOver(const SceneObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](CanvasGroup& g) {
    ok = ok && g.blocksRaycasts;
    return ok;
  });
  return ok;
}

}  // namespace platform
