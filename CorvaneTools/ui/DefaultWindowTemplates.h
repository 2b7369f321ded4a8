#pragma once
#include "platform/core/Template.h"
#include "platform/ui/RectTransform.h"

namespace CorvaneTools::ui {

class Window;

/// The framework's own window templates in the UI style: a full-screen window object with a
/// rounded panel in the middle holding a header, a text and the buttons.
struct DefaultWindowTemplates {
  /// Registers the message window under its resource path "MessageWindow" (when nothing is there).
  static void Register();
  static const platform::Template& MessageWindowTemplate();
  static const platform::Template& YesNoWindowTemplate();
  /// The panel of a window made from these templates, or null.
  [[nodiscard]] static platform::RectTransform* Panel(Window& window);
};

}  // namespace CorvaneTools::ui
