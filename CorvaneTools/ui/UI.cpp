#include "CorvaneTools/ui/UI.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

UI* UI::EnsureInited() {
  if (instance_) return instance_;
  return platform::Engine::Current().CreateObject("UI")->AddComponent<UI>();
}

void UI::SetPressEnabled(bool enabled) {
  UI* gate = EnsureInited();
  _pressEnabled = enabled;
  gate->Apply();
}

void UI::DelayPressing(int32_t frames) {
  minPressingFrame = currFrame + frames;
  if (instance_) instance_->Apply();
}

void UI::Awake() {
  instance_ = this;
  Apply();
}

void UI::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void UI::LateUpdate() {
  ++currFrame;
  Apply();
}

void UI::Apply() {
  platform::EventSystem* es = eventSystem.get();
  if (!es) es = sceneObject().engine().FindObjectOfType<platform::EventSystem>(true);
  if (!es) return;
  eventSystem = es;
  es->SetEnabled(pressEnabled());
}

}  // namespace CorvaneTools::ui
