/*
 * Hides or shows a layout item by switching an object's active state, telling the layout to ignore
 * the item, and rebuilding the parent layout.
 */
#include "CorvaneTools/ui/DisablableLayoutElement.h"

#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

void DisablableLayoutElement::SetShown(bool shown) {
  // The element found or added here is kept, so later calls skip the search.
  if (!layoutElement) {
    auto* le = GetComponent<platform::LayoutElement>();
    layoutElement = le ? le : sceneObject().AddComponent<platform::LayoutElement>();
  }
  auto* rt = dynamic_cast<platform::RectTransform*>(&transform());
  SetShown(shown, rt ? rt->parentRect() : nullptr, shownParent.get(), layoutElement.get());
}

void DisablableLayoutElement::SetShown(bool shown, platform::RectTransform* layoutParent, platform::SceneObject* shownParent,
                                       platform::LayoutElement* layoutElement) {
  if (shownParent) shownParent->SetActive(shown);
  if (layoutElement) layoutElement->ignoreLayout = !shown;
  // The rebuild comes last because it has to see the new active state and ignore flag.
  if (layoutParent) platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*layoutParent);
}

}  // namespace CorvaneTools::ui
