#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Toggle;
class InputField;
}  // namespace platform

namespace CorvaneTools::devtools {

/// Where an item goes: the tab's name and the module's name (the item's header in a shared tab,
/// and what `disabledModules` matches).
struct DebugPanelPlace {
  std::string tab;
  std::string module;
};

/// One item of the developer panel: a small view a module contributes. The panel makes one copy
/// of the item's template to ask it where it goes (that copy stays inactive), and builds the
/// item's view from the template the first time its tab is shown.
class DebugPanelItemView : public platform::Component {
 public:
  [[nodiscard]] virtual DebugPanelPlace whereToShow() const = 0;
  /// An item that fills its tab must be the only item of its tab.
  [[nodiscard]] virtual bool wholeTab() const { return whereToShow().module.empty(); }
  /// Lower comes first within a tab; tabs whose items come first come first.
  [[nodiscard]] virtual float sortPriority() const { return 0; }
  [[nodiscard]] virtual bool showInDebugPanel() const { return true; }
  /// Set-up on the inactive copy, once, when the panel is made.
  virtual void OnDebugPanelAwake() {}
  /// Instance set-up, once, when the item's view is built.
  virtual void AwakePlaying() {}
  /// Each time the item becomes visible; overrides must call the base so bound controls refresh.
  virtual void OnEnablePlaying();
  /// Each frame while the item is visible.
  virtual void UpdatePlaying() {}

  void Awake() final { AwakePlaying(); }
  void OnEnable() final { OnEnablePlaying(); }
  void Update() final { UpdatePlaying(); }

  /// The toggle's changes call `set`; every showing sets it from `get`.
  void AddToggle(platform::Toggle* toggle, std::function<bool()> get, std::function<void(bool)> set);
  /// The field's changes call `set`; every showing sets it from `get`.
  void AddInput(platform::InputField* input, std::function<std::string()> get, std::function<void(const std::string&)> set);
  /// The field shows the number; text that does not parse as a whole number is not applied.
  void AddNumberInput(platform::InputField* input, std::function<int()> get, std::function<void(int)> set);
  /// The field shows the number; "," is read as the decimal point; text that does not parse is not applied.
  void AddNumberInput(platform::InputField* input, std::function<float()> get, std::function<void(float)> set);

  struct ToggleBinding {
    platform::Ref<platform::Toggle> toggle;
    std::function<bool()> get;
    std::function<void(bool)> set;
  };
  struct InputBinding {
    platform::Ref<platform::InputField> input;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
  };
  std::vector<ToggleBinding> toggles;
  std::vector<InputBinding> inputs;
};

/// An item of a framework module: shown only when the module is compiled into the build.
class CVTModuleDebugPanel : public DebugPanelItemView {
 public:
  static constexpr const char* CommonTab = "common";
  [[nodiscard]] virtual std::string module() const = 0;
  [[nodiscard]] virtual std::string tab() const = 0;
  [[nodiscard]] DebugPanelPlace whereToShow() const override { return {tab(), module()}; }
  [[nodiscard]] float sortPriority() const override { return -1; }
  [[nodiscard]] bool showInDebugPanel() const override;
};

/// An item of a module of the entity-component game framework.
class ECSModuleDebugPanel : public CVTModuleDebugPanel {
 public:
  [[nodiscard]] float sortPriority() const override { return -0.5f; }
};

/// Whole-number and decimal parsing as the panel's number fields read them: a decimal comma is a
/// point; text with anything else (a fraction for an integer, trailing letters) does not parse.
bool TryParseInt(const std::string& text, int& out);
bool TryParseFloat(const std::string& text, float& out);
bool TryParseDouble(const std::string& text, double& out);

}  // namespace CorvaneTools::devtools
