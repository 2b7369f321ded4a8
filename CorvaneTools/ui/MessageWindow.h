#pragma once
#include <string>

#include "CorvaneTools/ui/Windows.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// A message with an OK button, made from the "MessageWindow" resource template on first use.
class MessageWindow : public Window {
 public:
  static constexpr const char* kResourcePath = "MessageWindow";

  platform::Ref<platform::UIText> message;
  /// Wired to OnClosePressed at creation when set.
  platform::Ref<platform::Button> okButton;

  /// Shows `message` in the window of exactly this type. Without a template the resource
  /// "MessageWindow" is used; null when neither exists (logged).
  static MessageWindow* Show(const std::string& message, const platform::Template* tpl = nullptr);

  void Awake() override;
};

}  // namespace CorvaneTools::ui
