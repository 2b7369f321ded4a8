/*
 * Declares a developer-panel item that files itself under a module and a tab and holds one button,
 * whose press closes the windows.
 */
#pragma once
#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// The developer panel's window item: closes every open window.
class WindowsDebugView : public devtools::CVTModuleDebugPanel {
 public:
  static constexpr const char* kModule = "WINDOWS";
  static constexpr const char* kTab = "common";
  static constexpr const char* kTemplatePath = "DebugPanel/WindowsDebugView";

  platform::Ref<platform::Button> closeAllButton;

  [[nodiscard]] std::string module() const override { return kModule; }
  [[nodiscard]] std::string tab() const override { return kTab; }
  [[nodiscard]] float sortPriority() const override { return -0.5f; }
  void AwakePlaying() override;
  // Static, so the click handler captures no view and cannot be left holding a destroyed one.
  static void OnCloseAllPressed();
};

}  // namespace CorvaneTools::ui
