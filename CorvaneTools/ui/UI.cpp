#include "CorvaneTools/ui/UI.h"

#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {
namespace {
// The frame count and the delay belong to the engine that ran them: the next one starts open.
const bool g_pressGateReset = platform::ProcessState::RegisterLastingReset("UI press gate", [] {
  UI::currFrame = 0;
  UI::minPressingFrame = 0;
  UI::_pressEnabled = true;
});
}  // namespace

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
  // currFrame is the next frame's number only once the gate has counted the current frame; a
  // caller that runs earlier (a click handler, the usual one) would otherwise lose one frame.
  int32_t nextFrame = currFrame;
  if (instance_ && instance_->countedFrame_ != instance_->sceneObject().engine().frameCount()) ++nextFrame;
  minPressingFrame = nextFrame + frames;
  if (instance_) instance_->Apply();
}

void UI::Awake() {
  instance_ = this;
  // A gate made during a frame joins the late step from the next frame on: this one counts as done.
  countedFrame_ = sceneObject().engine().frameCount();
  Apply();
}

void UI::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void UI::LateUpdate() {
  ++currFrame;
  countedFrame_ = sceneObject().engine().frameCount();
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
