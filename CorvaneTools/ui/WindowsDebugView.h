#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// The developer panel's window item: one button that closes every window of the stack.
class WindowsDebugView : public platform::Component {
 public:
  static constexpr const char* kModule = "WINDOWS";
  static constexpr const char* kTab = "common";

  platform::Ref<platform::Button> closeAllButton;

  void Awake() override;
  static void OnCloseAllPressed();
};

}  // namespace CorvaneTools::ui
