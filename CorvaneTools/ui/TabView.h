#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// Tabs with a button each: one tab is shown at a time and its button is not clickable. Buttons may
/// be spread over several horizontal lines.
class TabView : public platform::Component {
 public:
  /// May be empty: the buttons then sit under the tab view itself.
  std::vector<platform::Ref<platform::HorizontalLayoutGroup>> tabButtonLines;
  std::vector<platform::Ref<platform::Button>> tabButtons;
  std::vector<platform::Ref<platform::SceneObject>> tabs;
  int32_t startTabInd = 0;
  /// The shown tab.
  int32_t tabInd = 0;

  void Awake() override;
  void SetShownTab(int32_t index);
  /// Names the tab object, makes a button from the template ("<name>TabButton", its first child's
  /// text set to the name) that shows the new tab, and lays all buttons out over the lines.
  void AddTab(const std::string& name, platform::SceneObject* tab, const platform::Template& buttonTemplate);
  /// Destroys the children of every button line (or of the tab view without lines) and forgets
  /// every tab and button.
  void Clear();

 private:
  void Connect(platform::Button* button, int32_t index);
  void ArrangeButtons();
};

}  // namespace CorvaneTools::ui
