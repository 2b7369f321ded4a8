#include "CorvaneTools/ui/NestedLayoutsUpdater.h"

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/LayoutGroup.h"

namespace CorvaneTools::ui {

void NestedLayoutsUpdater::OnEnable() {
  // Its own object is being switched on right now: switching it again from here would enable this
  // component again and start over without end. Its group is fresh anyway; rebuilding it is enough.
  Refresh(sceneObject(), false);
}

void NestedLayoutsUpdater::Do(platform::SceneObject& root) { Refresh(root, true); }

void NestedLayoutsUpdater::Refresh(platform::SceneObject& root, bool switchRoot) {
  // Checked references: the enable hooks of a switched object may destroy others in the list.
  std::vector<platform::Ref<platform::HorizontalOrVerticalLayoutGroup>> groups;
  for (auto* g : root.GetComponentsInChildren<platform::HorizontalOrVerticalLayoutGroup>()) groups.emplace_back(g);
  for (auto& ref : groups) {
    auto* group = ref.get();
    if (!group) continue;
    platform::SceneObject& o = group->sceneObject();
    if (switchRoot || &o != &root) {
      o.SetActive(false);
      o.SetActive(true);
    }
    if (auto* rt = dynamic_cast<platform::RectTransform*>(&o.transform()))
      platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
  }
}

}  // namespace CorvaneTools::ui
