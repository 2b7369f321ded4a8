/*
 * Shows one of two objects by a boolean and flips it when the button is pressed. A press stores
 * the new value, switches the objects and only then tells the listeners, so they run with both
 * already switched.
 */
#include "CorvaneTools/ui/detail/ToggleView.h"

#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

void ToggleView::Awake() {
  if (platform::Button* b = button.get()) token_ = b->onClick.Subscribe([this] { OnTogglePressed(); });
}

void ToggleView::OnDestroy() {
  if (platform::Button* b = button.get(); b && token_) b->onClick.Unsubscribe(token_);
}

void ToggleView::OnEnable() { Refresh(); }

void ToggleView::Refresh() {
  const bool v = value();
  if (platform::SceneObject* on = onParent.get()) on->SetActive(v);
  if (platform::SceneObject* off = offParent.get()) off->SetActive(!v);
}

void ToggleView::OnTogglePressed() {
  SetValue(!value());
  Refresh();
  onValueChanged.Invoke(value());
}

}  // namespace CorvaneTools::ui
