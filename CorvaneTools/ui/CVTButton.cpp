/*
 * Gives a button press feedback by subscribing to its clicks from Awake until OnDestroy, and
 * separately eases an object's scale toward a target that pointer events set.
 */
#include "CorvaneTools/ui/CVTButton.h"

#include <algorithm>

#include "CorvaneTools/settings/Haptic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

void CVTButton::Awake() {
  button = GetComponent<platform::Button>();
  if (platform::Button* b = button.get()) token_ = b->onClick.Subscribe([this] { OnPressed(); });
}

void CVTButton::OnDestroy() {
  // A zero token means Awake found no button, so there is nothing to undo.
  if (platform::Button* b = button.get(); b && token_) b->onClick.Unsubscribe(token_);
}

void CVTButton::OnPressed() {
  if (haptic) services::Haptic::Vibrate();
  if (!sound.empty()) platform::Log::Error("audio is not enabled");
}

void ButtonScale::OnPointerDown(platform::PointerEventData&) { targetScale = scale; }
void ButtonScale::OnPointerUp(platform::PointerEventData&) { targetScale = 1.0f; }

void ButtonScale::Update() {
  const float step = speed * sceneObject().engine().deltaTime();
  // The clamp prevents overshoot: from 1.0 toward 1.2 at speed 5, frames of 0.02 s give about 1.1,
  // then 1.2.
  currScale = currScale < targetScale ? std::min(currScale + step, targetScale) : std::max(currScale - step, targetScale);
  transform().localScale = glm::vec3(currScale);
}

}  // namespace CorvaneTools::ui
