#pragma once
#include <functional>
#include <string>
#include <vector>

#include "CorvaneTools/settings/BalanceSettings.h"
#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class InputField;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::ui {
class TabView;
}

namespace CorvaneTools::devtools {

/// One editor line of the Config tab.
class IDebugPanelParamEditor {
 public:
  virtual ~IDebugPanelParamEditor() = default;
  /// Shows the member's current value.
  virtual void Show() = 0;
};

/// A titled editor of one value of type T.
template <class T>
class DebugPanelParamEditor : public platform::Component, public IDebugPanelParamEditor {
 public:
  platform::Ref<platform::UIText> title;
  std::function<T()> get;
  std::function<void(T)> set;
  void Init(const std::string& name, int indent, std::function<T()> getter, std::function<void(T)> setter);
};

/// A number typed into a field; applied when the edit ends, if it parses.
template <class T>
class DebugPanelNumberEditor : public DebugPanelParamEditor<T> {
 public:
  platform::Ref<platform::InputField> input;
  virtual bool TryParse(const std::string& text, T& value) = 0;
  void Show() override;
  /// What the field's end of editing does.
  void OnEndEdit(const std::string& text);
};

class DebugPanelFloatEditor : public DebugPanelNumberEditor<float> {
 public:
  bool TryParse(const std::string& text, float& value) override { return TryParseFloat(text, value); }
};
class DebugPanelDoubleEditor : public DebugPanelNumberEditor<double> {
 public:
  bool TryParse(const std::string& text, double& value) override { return TryParseDouble(text, value); }
};
class DebugPanelIntEditor : public DebugPanelNumberEditor<int> {
 public:
  bool TryParse(const std::string& text, int& value) override { return TryParseInt(text, value); }
};
class DebugPanelBoolEditor : public DebugPanelParamEditor<bool> {
 public:
  platform::Ref<platform::Toggle> toggle;
  void Show() override;
};
/// A read-only line: an enumeration's value, a list's length, a nested object's name.
class DebugPanelParamEditorLabel : public platform::Component {
 public:
  platform::Ref<platform::UIText> title;
};

/// The editors of one object's members, one line each, indented by nesting.
class DebugPanelConfigEditor : public platform::Component {
 public:
  /// Where editors go (the object's own transform when unset).
  platform::Ref<platform::SceneObject> parent;
  std::vector<IDebugPanelParamEditor*> editors;
  [[nodiscard]] virtual BalanceSettingsBase* configInstance() const = 0;
  /// Rebuilds every editor.
  void UpdateView();
  /// Shows every value afresh.
  void ShowValues();
};

class BalanceConfigEditor : public DebugPanelConfigEditor {
 public:
  platform::Ref<BalanceSettingsBase> config;
  [[nodiscard]] BalanceSettingsBase* configInstance() const override { return config.get(); }
  void SetConfig(BalanceSettingsBase* c);
};

/// The Config tab: a tab per balance component with an editor for every tunable number and
/// switch, and the buttons that save, load, copy, paste and clear the balance text.
class ConfigDebugView : public CVTModuleDebugPanel {
 public:
  static inline ConfigDebugView* instance = nullptr;
  static constexpr const char* kTemplatePath = "DebugPanel/ConfigDebugView";

  platform::Ref<ui::TabView> tabsView;
  platform::Ref<platform::SceneObject> tabsParent;
  std::vector<platform::Ref<BalanceConfigEditor>> configEditors;
  platform::Ref<platform::UIText> status;

  [[nodiscard]] std::string module() const override { return "DEBUG_CONFIG"; }
  [[nodiscard]] std::string tab() const override { return "Config"; }
  [[nodiscard]] bool wholeTab() const override { return true; }
  void AwakePlaying() override;
  /// The editors follow the live components: when a level has made its own tuning components
  /// since the last build, the tabs are made again for them.
  void OnEnablePlaying() override;
  void UpdatePlaying() override;
  void OnDestroy() override;
  /// Rebuilds the tabs from the live balance components, keeping the shown one when it still exists.
  void Rebuild();
  /// Shows every value afresh (after an import).
  static void UpdateConfigValuesView();

  /// Registers the tab's template under kTemplatePath.
  static void RegisterTemplate();

 private:
  void RebuildIfComponentsChanged();
  uint64_t builtGeneration_ = 0;
};

}  // namespace CorvaneTools::devtools
