#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
class Toggle;
class UIImage;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {
class DebugPanel;
}

namespace Keelhart {

/// The game's own page of the developer panel: 60 or 30 frames a second, the camera rig of the
/// level, the sky colour, and "send bug report" (BugReport).
class KeelhartDebugPanelTab : public CorvaneTools::devtools::DebugPanelItemView {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/KeelhartDebugPanelTab";

  platform::Ref<platform::Toggle> is60FPStoggle;
  std::vector<platform::Ref<platform::UIImage>> bgColors;
  platform::Ref<platform::UIText> cameraIndex;
  /// How the latest bug report went.
  platform::Ref<platform::UIText> bugReportStatus;

  [[nodiscard]] CorvaneTools::devtools::DebugPanelPlace whereToShow() const override { return {"HC", "HC"}; }
  void AwakePlaying() override;
  void Start() override;
  /// Steps the level's camera rig by -1, 0 or +1 (wrapping) and stores it.
  void ChangeCameraIndex(int index);
  void SetBackgroundColor(int index);
  /// Sends the bug report; the status line follows it.
  void SendBugReport();
};

/// Registers every item template the game's panel can show.
void RegisterKeelhartDebugItems();
/// The panel, made once per process (it survives scene loads).
CorvaneTools::devtools::DebugPanel* EnsureKeelhartDebugPanel(platform::Engine& engine);

}  // namespace Keelhart
