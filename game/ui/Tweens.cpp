/*
 * Moves or turns a target object, or the tween's own when none is set, from the tween's progress
 * callbacks.
 */
#include "game/ui/Tweens.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace HcUtils {

namespace {
platform::Transform& TargetOf(const platform::Ref<platform::SceneObject>& target, platform::Transform& own) {
  platform::SceneObject* t = target.get();
  return t ? t->transform() : own;
}
}  // namespace

void TweenJiggle::Awake() {
  TweenInTime::Awake();
  // Kept as the fixed base of each swing, so offsets never add up.
  startPosition = TargetOf(target, transform()).localPosition;
}

void TweenJiggle::OnProgress(float p) {
  // Quarter sine wave: progress 0.5 becomes about 0.71.
  if (easeOut) p = std::sin(p * 1.5707963f);
  TargetOf(target, transform()).localPosition = startPosition + CorvaneTools::ui::PingPong(p, 1) * jiggle;
}

void TweenSpinning::OnProgress(float) {
  platform::Transform& t = TargetOf(target, transform());
  t.SetEulerAngles(t.eulerAngles() + rotation * sceneObject().engine().deltaTime());
}

}  // namespace HcUtils
