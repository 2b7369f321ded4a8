#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ui {

/// A short-lived pop-up outside the window stack (ad placeholders, permission prompts, sharing):
/// built from a resource template for one showing and destroyed when closed. The template puts the
/// component on its root object and brings its own canvas.
class NativeWindow : public platform::Component {
 public:
  /// May be absent.
  platform::Ref<platform::Button> close;

  /// Builds the template at `path` at the top of the scene, calls its Show() and returns it; null
  /// (logged) when there is no such template or it holds no native window.
  static NativeWindow* Show(const std::string& path);

  /// Connects `close` to OnClosePressed.
  virtual void Show();
  virtual void OnClosePressed();
  /// Destroys the window's scene object.
  virtual void Close();

 private:
  bool closeConnected_ = false;
};

}  // namespace CorvaneTools::ui
