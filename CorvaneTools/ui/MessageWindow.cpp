/*
 * Fetches the message window through Windows, fills in the text and shows it; its OK button closes
 * it.
 */
#include "CorvaneTools/ui/MessageWindow.h"

namespace CorvaneTools::ui {

MessageWindow* MessageWindow::Show(const std::string& text, const platform::Template* tpl) {
  if (!tpl) tpl = platform::Resources::Load(kResourcePath);
  MessageWindow* w = Windows::Get<MessageWindow>(tpl, false);
  if (!w) {
    platform::Log::Error(std::string("MessageWindow.Show: no message window and no resource template \"") + kResourcePath +
                         "\"");
    return nullptr;
  }
  // The text is set before showing, so the previous message does not appear first.
  if (platform::UIText* label = w->message.get()) label->text = text;
  w->SetShown(true);
  return w;
}

void MessageWindow::Awake() {
  // The button must be assigned before Awake runs to be wired.
  if (platform::Button* b = okButton.get()) b->onClick.Subscribe([this] { OnClosePressed(); });
}

}  // namespace CorvaneTools::ui
