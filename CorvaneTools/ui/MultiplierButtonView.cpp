/*
 * Shows and hides the multiplier badge. UpdateView acts on the change between the old and new
 * `shown`, firing a trigger only at the edges, while Update counts down the out animation and then
 * deactivates the object.
 */
#include "CorvaneTools/ui/MultiplierButtonView.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

void MultiplierButtonView::UpdateView(bool show, float value, float elapsed, float duration) {
  const bool was = shown;
  if (was && !show) {
    hidingRemainingTime = deactivationClip ? deactivationClip->length() : 0.0f;
    isHiding = true;
  }
  shown = show;
  // Repeated hide calls during the countdown keep the object active, since isHiding is still set.
  sceneObject().SetActive(shown || isHiding);
  if (platform::Animator* a = animator.get()) {
    if (!was && show) {
      a->SetTrigger(StartAnimTrigger);
      // A zero-length advance lets the animator take up the trigger now without moving time on.
      a->Advance(0.0f);
    } else if (was && !show) {
      a->SetTrigger(FinishAnimTrigger);
    }
  }
  if (show) {
    // The nearest integer, halves to even.
    if (platform::UIText* t = multiplier.get()) t->text = "x" + std::to_string(static_cast<long long>(std::nearbyint(value)));
    if (platform::UIImage* f = remainingTimeFill.get()) f->fillAmount = duration != 0 ? elapsed / duration : 0.0f;
    // Showing again cancels a pending hide; otherwise Update would switch the badge off when the
    // old countdown ended.
    isHiding = false;
  }
}

void MultiplierButtonView::Update() {
  if (!isHiding) return;
  hidingRemainingTime -= sceneObject().engine().deltaTime();
  if (hidingRemainingTime <= 0) {
    isHiding = false;
    sceneObject().SetActive(false);
  }
}

}  // namespace CorvaneTools::ui
