/*
 * Builds the game's store link and opens it, from code or through a button press.
 */
#include "CorvaneTools/services/rateapp/RateApp.h"

#include "platform/core/Application.h"

namespace CorvaneTools::services {

std::string RateApp::StoreLink() { return std::string(kStorePrefix) + platform::Application::identifier(); }

void RateApp::Open() { platform::Application::OpenURL(StoreLink()); }

void RateAppButton::Awake() {
  // The handler checks a Ref, so a press after this component is gone does nothing.
  if (platform::Button* b = button.get())
    b->onClick.Subscribe([self = platform::Ref<RateAppButton>(this)] {
      if (self) self->OnRatePressed();
    });
}

void RateAppButton::OnRatePressed() {
  RateApp::Open();
  onPressed.Invoke();
}

RateAppNativeWindow* RateAppNativeWindow::Open() {
  // Null when the window shown is of another type.
  return dynamic_cast<RateAppNativeWindow*>(ui::NativeWindow::Show(kTemplatePath));
}

}  // namespace CorvaneTools::services
