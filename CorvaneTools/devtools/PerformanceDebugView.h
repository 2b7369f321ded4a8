#pragma once
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "CorvaneTools/devtools/PerformanceStats.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class Dropdown;
class InputField;
class SceneObject;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

/// The frame-rate counter: "FPS=N" over the last three real seconds, refreshed every second.
class ShowFPS : public platform::Component {
 public:
  platform::Ref<platform::UIText> text;
  FpsCounter counter;
  void Update() override;
};

/// Memory and device figures of the process, refreshed every real second.
class PerformanceStatsView : public platform::Component {
 public:
  static constexpr float updateInterval = 1;
  platform::Ref<platform::UIText> text;
  /// The text's lines for these figures.
  [[nodiscard]] static std::string Compose(const std::string& deviceType, bool debugBuild, float cpuPc, float cpuAndroid,
                                           const ProcessMemory& memory);
  void Refresh();
  void OnEnable() override;
  void Update() override;

 private:
  float sinceRefresh_ = 0;
  ProcessCpuUsageReader process_;
  CpuUsageReader system_;
};

/// The "Performance" tab: frame rate, the budgets and their simulated load, memory, and switches
/// that turn groups of objects, cameras, canvases, the game's own code or its controllers off.
class PerformanceDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/PerformanceDebugView";
  [[nodiscard]] std::string module() const override { return "DEBUG_PERFORMANCE"; }
  [[nodiscard]] std::string tab() const override { return "Performance"; }
  [[nodiscard]] bool wholeTab() const override { return true; }

  platform::Ref<ShowFPS> fps;
  platform::Ref<platform::UIText> stateText;
  platform::Ref<platform::UIText> frameText;
  platform::Ref<platform::InputField> nameField, countField, distanceField;
  platform::Ref<platform::Dropdown> cameras, canvases;
  platform::Ref<platform::Toggle> cameraToggle, canvasToggle;
  platform::Ref<platform::UIText> camerasStatus, canvasesStatus;
  platform::Ref<platform::SceneObject> groupsParent;

  void OnDebugPanelAwake() override;
  void OnEnablePlaying() override;
  void UpdatePlaying() override;

  /// "prefab shown count/budget (simulated count)" and a line per counted name, then the CPU speed.
  [[nodiscard]] static std::string StateText();
  void RebuildState();
  void ApplySimulatedCount();
  void SimulateAll();
  void ApplyDistance();

  /// Disables every enabled component of the game's own code and remembers them.
  void DisableScripts();
  void EnableScripts();
  /// Whether the game root drives its controllers every frame.
  static void SetControllersRunning(bool running);
  void RefreshSelectors();
  void RefreshGroups();
  static void RegisterTemplate();

 private:
  std::vector<platform::Ref<platform::Component>> disabledScripts_;
  std::string state_;
};

/// "CPU speed" figures with size suffixes: 1.5M, 320k.
[[nodiscard]] std::string WithSizeSuffix(double value);

}  // namespace CorvaneTools::devtools
