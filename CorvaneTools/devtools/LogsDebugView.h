#pragma once
#include <functional>
#include <string>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "CorvaneTools/devtools/LogsCapturer.h"
#include "platform/core/Ref.h"

namespace platform {
class UIText;
}

namespace CorvaneTools::devtools {

/// One row of the Logs tab.
class LogEntryView : public platform::Component {
 public:
  platform::Ref<platform::UIText> message;
  platform::Ref<platform::UIText> stacktrace;
  /// Shown for errors, asserts and exceptions.
  platform::Ref<platform::SceneObject> generalErrorParent;
  platform::Ref<platform::SceneObject> selectedParent;
  LogEntry log;
  std::function<void(const LogEntry&)> onSelected;

  void Show(const LogEntry& entry, std::function<void(const LogEntry&)> selected);
  void SetSelected(bool selected);
  /// Copies the entry's text form.
  void OnCopyPressed() const;
  void OnSelected();
};

/// The Logs tab: the captured lines, the chosen one in full, copy, clear and sending them to the
/// developers.
class LogsDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/LogsDebugView";

  platform::Ref<platform::SceneObject> itemsParent;
  platform::Ref<LogEntryView> selectedView;
  platform::Ref<platform::UIText> buildInfo;
  platform::Ref<platform::UIText> systemInfo;
  platform::Ref<platform::UIText> emailingStatus;
  std::vector<platform::Ref<LogEntryView>> views;

  [[nodiscard]] std::string module() const override { return "DEBUG_LOGS"; }
  [[nodiscard]] std::string tab() const override { return "Logs"; }
  [[nodiscard]] bool wholeTab() const override { return true; }
  /// The capture starts with the panel, so a build keeps its log from the start.
  void OnDebugPanelAwake() override { LogsCapturer::instance(); }
  void AwakePlaying() override;
  void UpdatePlaying() override;

  void EmailLogs();
  void CopyAllLogs();
  void ClearLogs();
  void Select(const LogEntry& entry);

  static void RegisterTemplate();

 private:
  LogEntryView* MakeRow();
  bool hasSelection_ = false;
  LogEntry selected_;
};

}  // namespace CorvaneTools::devtools
