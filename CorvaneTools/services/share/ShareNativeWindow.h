#pragma once
#include <string>

#include "CorvaneTools/ui/NativeWindow.h"
#include "CorvaneTools/ui/ValueRoutine.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::services {

/// The in-game stand-in for a share sheet: the title, the text, OK and Cancel. Built from the
/// resource template "ShareNativeWindow" (the framework's own one unless a game registers another).
class ShareNativeWindow : public ui::NativeWindow {
 public:
  static constexpr const char* kResourcePath = "ShareNativeWindow";

  platform::Ref<platform::Button> okButton;
  platform::Ref<platform::Button> cancelButton;
  platform::Ref<platform::UIText> title;
  platform::Ref<platform::UIText> text;
  /// The answer of the latest showing.
  static inline bool success = false;

  using ui::NativeWindow::Show;
  /// Opens the window; yields true when OK closed it and false when it closed otherwise (or
  /// could not open).
  static ui::ValueRoutine<bool> Show(const std::string& title, const std::string& text);
  /// Registers the framework's template under kResourcePath when nothing is there.
  static void RegisterDefaultTemplate();
};

}  // namespace CorvaneTools::services
