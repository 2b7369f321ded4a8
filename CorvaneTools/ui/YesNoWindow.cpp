/*
 * Asks a question as a routine: Show creates a result slot shared by the caller and Ask, which
 * opens the window, waits frame by frame until it is hidden or destroyed, then fills the slot. A
 * destroyed window yields false.
 */
#include "CorvaneTools/ui/YesNoWindow.h"

namespace CorvaneTools::ui {

ValueRoutine<bool> YesNoWindow::Show(std::string question, const platform::Template* tpl) {
  auto result = std::make_shared<bool>(false);
  return {Ask(std::move(question), tpl, result), result};
}

platform::Routine YesNoWindow::Ask(std::string text, const platform::Template* tpl, std::shared_ptr<bool> result) {
  YesNoWindow* w = Windows::Get<YesNoWindow>(tpl, false);
  if (!w) throw std::logic_error("No YesNoWindow in the window stack and no template to make one");
  if (platform::UIText* label = w->question.get()) label->text = text;
  platform::Ref<YesNoWindow> window(w);
  w->SetShown(true);
  while (window && window->shown()) co_await platform::WaitForEndOfFrame{};
  *result = window ? window->yes : false;
}

void YesNoWindow::OnYesPressed() {
  // The answer is stored before hiding, because Ask reads it once it sees the window hidden.
  yes = true;
  SetShown(false);
}

void YesNoWindow::OnNoPressed() {
  yes = false;
  SetShown(false);
}

void YesNoWindow::Awake() {
  if (platform::Button* b = yesButton.get()) b->onClick.Subscribe([this] { OnYesPressed(); });
  if (platform::Button* b = noButton.get()) b->onClick.Subscribe([this] { OnNoPressed(); });
}

}  // namespace CorvaneTools::ui
