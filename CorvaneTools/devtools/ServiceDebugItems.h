#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class InputField;
class SceneObject;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

/// A text that shows the build-information line each time it becomes active.
class BuildInfoView : public platform::Component {
 public:
  platform::Ref<platform::UIText> text;
  void OnEnable() override;
};

/// The build mode, switched in memory; the settings toggles of the options screen beside it.
class BuildModesDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/BuildModesDebugView";
  /// Develop, test and release, in that order.
  std::vector<platform::Ref<platform::Button>> modeButtons;
  std::vector<platform::Ref<platform::SceneObject>> indicators;
  [[nodiscard]] std::string module() const override { return "BUILD_MODES"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  void OnEnablePlaying() override;
  void SetMode(services::BuildModeType mode);

 private:
  void ShowIndicators();
  bool wired_ = false;
};

/// Vibration: availability, the player's switch, logging and the four vibrations.
class HapticsDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/HapticsDebugView";
  platform::Ref<platform::Toggle> availableToggle, onToggle, logToggle;
  [[nodiscard]] std::string module() const override { return "HAPTIC"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  [[nodiscard]] float sortPriority() const override { return -0.5f; }
  void AwakePlaying() override;
  void OnEnablePlaying() override;
};

/// Shares a text with a title through the platform's share sheet.
class ShareDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/ShareDebugView";
  platform::Ref<platform::InputField> textField, titleField;
  [[nodiscard]] std::string module() const override { return "SHARE"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  void OnSharePressed();
};

/// Markers under the fingers, for screen recordings.
class TouchesDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/TouchesDebugView";
  platform::Ref<platform::Toggle> showTouches;
  [[nodiscard]] std::string module() const override { return "TOUCHES"; }
  [[nodiscard]] std::string tab() const override { return CommonTab; }
  void AwakePlaying() override;
};

/// Registers the templates above under their paths.
void RegisterServiceDebugItems();

}  // namespace CorvaneTools::devtools
