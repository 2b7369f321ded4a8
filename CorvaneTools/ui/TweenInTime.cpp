/*
 * Runs time-driven animations: Update() adds up elapsed time, GetProgress() turns it into a
 * fraction, and OnProgress() of the derived tween applies that to its target. Starting and
 * stopping go through SetEnabled(), which rewinds the clock.
 */
#include "CorvaneTools/ui/TweenInTime.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace CorvaneTools::ui {

float Repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  // floor() rounds down, so negative times wrap too: Repeat(-0.5, 2) is -0.5 + 2 = 1.5. The clamp
  // catches rounding error at the ends.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

// Goes to the base switch directly, so waking neither applies progress nor calls
// OnEnabledChanged().
void TweenInTime::Awake() { Component::SetEnabled(startsEnabled); }

float TweenInTime::GetProgress() const {
  const float half = duration / 2.0f;
  if (!(half > 0)) return 0.0f;
  // With duration 1 and 0.75 elapsed, half is 0.5, PingPong gives 0.25 and the result is 0.5, on
  // the way back down.
  return PingPong(elapsed_, half) / half;
}

void TweenInTime::Update() {
  platform::Engine& e = sceneObject().engine();
  elapsed_ += realtime ? e.unscaledDeltaTime() : e.deltaTime();
  if (loopsCount > 0 && elapsed_ > loopsCount * duration)
    SetEnabled(false);
  else
    OnProgress(GetProgress());
}

void TweenInTime::SetEnabled(bool enabled) {
  if (enabled == this->enabled()) return;
  // Cleared before GetProgress() is read, so both starting and stopping apply progress 0 and a
  // finished tween ends in its rest pose.
  elapsed_ = 0.0f;
  Component::SetEnabled(enabled);
  OnProgress(GetProgress());
  OnEnabledChanged();
}

// On a tween already running only the loop count changes; elapsed time carries on.
void TweenInTime::Play(float loops) {
  loopsCount = loops;
  SetEnabled(true);
}

platform::Routine TweenInTime::Playing(float loops) {
  // The tween can be destroyed while the routine waits, so the loop tests the Ref before touching
  // it.
  platform::Ref<TweenInTime> self(this);
  Play(loops);
  do {
    co_await platform::WaitForEndOfFrame{};
  } while (self && self->enabled());
}

void TweenScale::OnProgress(float p) {
  if (platform::SceneObject* o = tgt.get()) o->transform().localScale = glm::vec3(1.0f + (tgtScale - 1.0f) * p);
}

void TweenColor::Awake() {
  TweenInTime::Awake();
  if (platform::Graphic* g = tgt.get()) startCol = g->color;
}

void TweenColor::OnEnabledChanged() {
  platform::Graphic* g = tgt.get();
  if (!g) return;
  if (enabled())
    startCol = g->color;
  else
    g->color = startCol;
}

void TweenColor::OnProgress(float p) {
  if (platform::Graphic* g = tgt.get()) g->color = glm::mix(startCol, tgtColor, p);
}

platform::Transform* TweenShake::target() const {
  platform::SceneObject* o = tgt.get();
  return o ? &o->transform() : &transform();
}

float TweenShake::GetProgress() const {
  if (!(duration > 0)) return 0.0f;
  const float x = elapsed_ / duration;
  return x - std::floor(x);
}

void TweenShake::OnProgress(float p) {
  platform::Transform* t = target();
  if (p <= idleTimeFraction) {
    const float q = idleTimeFraction > 0 ? p / idleTimeFraction : 0.0f;
    // Peaks halfway through the phase: with a fraction of 0.09, p = 0.045 gives q = 0.5 and w = 1.
    // Both scale and angle are weighted by w, so the phase starts and ends at rest.
    const float w = PingPong(2.0f * q, 1.0f);
    t->localScale = glm::vec3(1.0f + (tgtActionScale - 1.0f) * w);
    const float angle = shakeAngle * std::cos(shakeSpeed * q) * w;
    t->localRotation = platform::EulerToQuat({0.0f, 0.0f, angle});
  } else {
    const float q = (p - idleTimeFraction) / (1.0f - idleTimeFraction);
    // An even idleScaleLoops ends at w = 0 and meets the next cycle without a jump; an odd one
    // ends at full scale.
    const float w = PingPong(static_cast<float>(idleScaleLoops) * q, 1.0f);
    t->localScale = glm::vec3(1.0f + (tgtIdleScale - 1.0f) * w);
    t->localRotation = glm::quat(1, 0, 0, 0);
  }
}

void TweenShake::PlayOnce() {
  loopsCount = 1.0f - idleTimeFraction;
  SetEnabled(true);
}

}  // namespace CorvaneTools::ui
