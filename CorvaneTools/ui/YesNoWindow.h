#pragma once
#include <string>

#include "CorvaneTools/ui/ValueRoutine.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// A yes/no question. Show() waits until the window is hidden and yields `yes` at that moment: the
/// answer given, or, when something else hid the window, the answer of its previous use.
class YesNoWindow : public Window {
 public:
  platform::Ref<platform::UIText> question;
  bool yes = false;
  /// Wired to OnYesPressed and OnNoPressed at creation when set.
  platform::Ref<platform::Button> yesButton, noButton;

  /// Asks `question` in the window of exactly this type (made from `tpl` on first use).
  [[nodiscard]] static ValueRoutine<bool> Show(std::string question, const platform::Template* tpl = nullptr);
  void OnYesPressed();
  void OnNoPressed();

  void Awake() override;

 private:
  static platform::Routine Ask(std::string question, const platform::Template* tpl, std::shared_ptr<bool> result);
};

}  // namespace CorvaneTools::ui
