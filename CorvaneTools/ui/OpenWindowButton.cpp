/*
 * Subscribes to the neighbouring button and shows a window on each click.
 */
#include "CorvaneTools/ui/OpenWindowButton.h"

#include "CorvaneTools/ui/Windows.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

void OpenWindowButton::Awake() {
  auto* button = GetComponent<platform::Button>();
  if (!button) {
    platform::Log::Error("OpenWindowButton on '" + sceneObject().name() + "' has no button beside it");
    return;
  }
  // The name is looked up at click time, so the window need not exist yet when this component
  // awakes.
  token_ = button->onClick.Subscribe([this] {
    if (Window* w = Windows::Get(windowName))
      w->SetShown(true);
    else
      platform::Log::Error("OpenWindowButton: no window named '" + windowName + "'");
  });
}

void OpenWindowButton::OnDestroy() {
  // The handler captures `this`, so it must go before the component does, as the button may live
  // on.
  if (auto* button = GetComponent<platform::Button>(); button && token_) button->onClick.Unsubscribe(token_);
}

}  // namespace CorvaneTools::ui
