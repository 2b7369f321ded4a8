/*
 * Shows a sequence of sprites, choosing the frame from elapsed time rather than counting frames,
 * so a slow device skips sprites instead of slowing down. Play is the routine that keeps the
 * clock, and ShowInd puts the chosen sprite and its shadow on the targets. PlayInstance runs the
 * same Play on a fresh copy, which removes itself at the end unless it loops.
 */
#include "CorvaneTools/ui/AnimatedEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

namespace {
void SetOn(platform::Component* target, const std::shared_ptr<platform::Sprite>& s) {
  // A null target and a component without the interface both give a null cast and are skipped.
  if (auto* t = dynamic_cast<ISpriteTarget*>(target)) t->SetSprite(s);
}
}  // namespace

void AnimatedEffect::Awake() {
  if (autoplay) StartRoutine(Play(30.0f));
}

void AnimatedEffect::ShowInd(int index) {
  if (index >= 0 && index < static_cast<int>(sprites.size())) {
    const auto& s = sprites[static_cast<size_t>(index)];
    if (platform::UIImage* p = pic.get()) p->sprite = s;
    SetOn(picSprite.get(), s);
  }
  // Shadows have their own range check: when that list is shorter, the last shadow set stays on
  // show.
  if (index >= 0 && index < static_cast<int>(shadows.size())) {
    const auto& s = shadows[static_cast<size_t>(index)];
    if (platform::UIImage* p = shadow.get()) p->sprite = s;
    SetOn(shadowSprite.get(), s);
  }
}

platform::Routine AnimatedEffect::Play(float fps) {
  // The object may be destroyed during a wait, so the loop goes through this Ref and not through
  // `this`.
  platform::Ref<AnimatedEffect> self(this);
  const int count = static_cast<int>(sprites.size());
  // Written as !(fps > 0) so that NaN is refused too; both checks keep the divisions below
  // defined.
  if (count == 0 || !(fps > 0)) {
    platform::Log::Error("AnimatedEffect '" + sceneObject().name() + "' has no sprites or no frame rate to play");
    co_return;
  }
  const float duration = static_cast<float>(count) / fps;
  float elapsed = 0.0f;
  for (;;) {
    AnimatedEffect* e = self.get();
    if (!e) co_return;  // destroyed while waiting
    if (!e->looped && elapsed >= duration) {
      e->ShowInd(count - 1);
      co_await platform::WaitForEndOfFrame{};
      if (AnimatedEffect* still = self.get()) platform::SceneObject::Destroy(&still->sceneObject());
      co_return;
    }
    // With 10 sprites at 20 frames a second the duration is 0.5, so an elapsed 0.12 gives 2.4 and
    // shows sprite 2. The clamp guards against rounding up to `count`.
    e->ShowInd(std::clamp(static_cast<int>(std::floor(elapsed / duration * static_cast<float>(count))), 0, count - 1));
    elapsed += e->sceneObject().engine().deltaTime();
    // The remainder is carried over, so 0.52 of 0.5 seconds restarts at 0.02 and the loop keeps
    // its pace.
    if (e->looped) elapsed = std::fmod(elapsed, duration);
    co_await platform::WaitForEndOfFrame{};
  }
}

platform::Routine AnimatedEffect::PlayInstance(glm::vec3 worldPos, platform::SceneObject* parent) {
  platform::SceneObject* copy = sceneObject().engine().Instantiate(sceneObject(), parent);
  auto* effect = copy->GetComponent<AnimatedEffect>();
  if (!effect) co_return;
  effect->StopAllRoutines();  // an autoplaying template would play twice
  copy->transform().SetPosition(worldPos);
  co_await effect->Play(30.0f);
}

}  // namespace CorvaneTools::ui
