#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Layout.h"

namespace CorvaneTools::ui {

/// An item of a layout that can be hidden: while hidden the layout leaves no room for it.
class DisablableLayoutElement : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> shownParent;
  /// Added on first use when unset.
  platform::Ref<platform::LayoutElement> layoutElement;

  void SetShown(bool shown);
  /// Shows or hides `shownParent`, sets the element to be ignored while hidden and lays out
  /// `layoutParent` again at once.
  static void SetShown(bool shown, platform::RectTransform* layoutParent, platform::SceneObject* shownParent,
                       platform::LayoutElement* layoutElement);
  static void SetShown(bool shown, platform::RectTransform* layoutParent, platform::LayoutElement* layoutElement) {
    SetShown(shown, layoutParent, nullptr, layoutElement);
  }
};

}  // namespace CorvaneTools::ui
