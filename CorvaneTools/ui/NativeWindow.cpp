/*
 * Creates a pop-up from a resource template, connects its close button and destroys it on closing.
 * The static Show builds the copy and then calls the virtual Show on it, so subclasses can extend
 * the opening step.
 */
#include "CorvaneTools/ui/NativeWindow.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace CorvaneTools::ui {

NativeWindow* NativeWindow::Show(const std::string& path) {
  const platform::Template* tpl = platform::Resources::Load(path);
  if (!tpl) {
    platform::Log::Error("NativeWindow.Show: no template at resource path \"" + path + "\"");
    return nullptr;
  }
  platform::SceneObject* copy = platform::Engine::Current().Instantiate(*tpl, nullptr);
  auto* w = copy->GetComponentInChildren<NativeWindow>(true);
  if (!w) {
    platform::Log::Error("NativeWindow.Show: the template at \"" + path + "\" has no native window");
    // The copy is already in the scene, so it has to be removed before reporting failure.
    platform::SceneObject::Destroy(copy);
    return nullptr;
  }
  w->Show();
  return w;
}

void NativeWindow::Show() {
  // Show may be called again; a second subscription would run OnClosePressed twice per click.
  if (closeConnected_) return;
  if (platform::Button* b = close.get()) {
    b->onClick.Subscribe([this] { OnClosePressed(); });
    closeConnected_ = true;
  }
}

void NativeWindow::OnClosePressed() { Close(); }

void NativeWindow::Close() { platform::SceneObject::Destroy(&sceneObject()); }

}  // namespace CorvaneTools::ui
