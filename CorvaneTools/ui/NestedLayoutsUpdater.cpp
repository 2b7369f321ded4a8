#include "CorvaneTools/ui/NestedLayoutsUpdater.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/LayoutGroup.h"

namespace CorvaneTools::ui {

void NestedLayoutsUpdater::Do(platform::SceneObject& root) {
  for (auto* group : root.GetComponentsInChildren<platform::HorizontalOrVerticalLayoutGroup>()) {
    platform::SceneObject& o = group->sceneObject();
    o.SetActive(false);
    o.SetActive(true);
    if (auto* rt = dynamic_cast<platform::RectTransform*>(&o.transform()))
      platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
  }
}

}  // namespace CorvaneTools::ui
