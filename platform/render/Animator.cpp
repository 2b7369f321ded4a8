/*
 * Runs a state machine whose states play clips on an object's subtree. Update passes the frame
 * time to Advance, which takes at most one trigger transition, moves the time on, poses, and then
 * checks the exit transitions. Each change of state goes through Enter, which sets the time and
 * poses at once. The current state is kept by name and looked up on each use, so it survives
 * changes to the controller's state list.
 */
#include "platform/render/Animator.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Adding a name again swaps the clip and speed in place, so animators in that state pick up the
// new clip at their next pose.
void AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed) {
  if (default_.empty()) default_ = name;
  for (auto& s : states_)
    if (s.name == name) {
      s.clip = std::move(clip);
      s.speed = speed;
      return;
    }
  states_.push_back({std::move(name), std::move(clip), speed});
}

void AnimatorController::AddTransition(std::string from, std::string to, std::string trigger) {
  transitions_.push_back({std::move(from), std::move(to), std::move(trigger), 1.0f});
}

void AnimatorController::AddExitTransition(std::string from, std::string to, float exitTime) {
  // The empty trigger marks this as an exit transition; Advance tells the two kinds apart by it.
  transitions_.push_back({std::move(from), std::move(to), {}, exitTime});
}

const AnimatorController::State* AnimatorController::FindState(const std::string& name) const {
  for (const auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
  const AnimatorController::State* s = controller_ ? controller_->FindState(state) : nullptr;
  if (!s) {
    Log::Warning("Animator on '" + sceneObject().name() + "' has no state '" + state + "'");
    return false;
  }
  const float len = s->clip ? s->clip->length() : 0.0f;
  // A normalised time of 0.5 in a 2 s clip starts at 1 s; a state without a clip starts at 0.
  Enter(state, normalizedTime * len);
  return true;
}

float Animator::normalizedTime() const {
  const AnimatorController::State* s = controller_ ? controller_->FindState(current_) : nullptr;
  if (!s || !s->clip || s->clip->length() <= 0.0f) return 0.0f;
  // time_ is not wrapped, so a looping state counts its rounds: 5 s of a 2 s clip gives 2.5.
  return time_ / s->clip->length();
}

void Animator::Enter(const std::string& state, float time) {
  current_ = state;
  time_ = time;
  Pose();
}

void Animator::Pose() {
  const AnimatorController::State* s = controller_ ? controller_->FindState(current_) : nullptr;
  if (s && s->clip) s->clip->Sample(sceneObject(), s->clip->WrapTime(time_));
}

void Animator::Advance(float dt) {
  if (!controller_) return;
  // With no valid current state, fall back to the default one; if that is unknown too, there is
  // nothing to play.
  if (current_.empty() || !controller_->FindState(current_)) {
    if (!controller_->FindState(controller_->defaultState())) return;
    Enter(controller_->defaultState(), 0.0f);
  }
  for (const auto& t : controller_->transitions()) {
    // The first match in the order of adding wins. A trigger whose target state is unknown is not
    // used up and stays set.
    if (t.trigger.empty() || (!t.from.empty() && t.from != current_) || !triggers_.count(t.trigger)) continue;
    if (!controller_->FindState(t.to)) continue;
    triggers_.erase(t.trigger);
    Enter(t.to, 0.0f);
    break;
  }
  const AnimatorController::State* s = controller_->FindState(current_);
  // The state just entered by a trigger already receives this step's time.
  time_ += dt * speed * s->speed;
  Pose();
  const float len = s->clip ? s->clip->length() : 0.0f;
  for (const auto& t : controller_->transitions()) {
    if (!t.trigger.empty() || t.from != current_ || !controller_->FindState(t.to)) continue;
    // An exit time of 1 on a 2 s clip is due at 2 s. An empty `from` is no wildcard here, and time
    // beyond the exit point is dropped, as the next state starts at 0.
    if (len <= 0.0f ? time_ >= t.exitTime : time_ >= t.exitTime * len) {
      Enter(t.to, 0.0f);
      break;
    }
  }
}

// Triggers set earlier stay set and can fire in the new controller.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller_ = std::move(c);
  current_.clear();
  time_ = 0.0f;
  if (controller_ && controller_->FindState(controller_->defaultState())) Enter(controller_->defaultState(), 0.0f);
}

void Animator::OnEnable() {
  // Only an animator without a state starts here; enabling it again resumes the old state and
  // time.
  if (controller_ && current_.empty() && controller_->FindState(controller_->defaultState()))
    Enter(controller_->defaultState(), 0.0f);
}

void Animator::Update() {
  const Engine& e = sceneObject().engine();
  Advance(useUnscaledTime ? e.unscaledDeltaTime() : e.deltaTime());
}

}  // namespace platform
