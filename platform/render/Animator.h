#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/AnimationClip.h"

namespace platform {

/// States (each playing a clip) and the transitions between them, shared by animators.
class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  ///< may be null: a state that only waits
    float speed = 1.0f;
  };
  struct Transition {
    std::string from;     ///< empty: from any state
    std::string to;
    std::string trigger;  ///< empty: taken on exit time
    float exitTime = 1.0f;  ///< normalised time of `from` for an exit transition (seconds without a clip)
  };

  /// Adds a state; the first one added is the default state.
  void AddState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.0f);
  /// Goes from `from` ("" for any state) to `to` when `trigger` is set.
  void AddTransition(std::string from, std::string to, std::string trigger);
  /// Goes from `from` to `to` once `from` has played `exitTime` of its clip length.
  void AddExitTransition(std::string from, std::string to, float exitTime = 1.0f);

  [[nodiscard]] const State* FindState(const std::string& name) const;
  [[nodiscard]] const std::vector<State>& states() const { return states_; }
  [[nodiscard]] const std::vector<Transition>& transitions() const { return transitions_; }
  [[nodiscard]] const std::string& defaultState() const { return default_; }
  void SetDefaultState(std::string name) { default_ = std::move(name); }

 private:
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::string default_;
};

/// Runs an AnimatorController on its object's subtree. Triggers stay set until a transition takes
/// them or they are reset; transitions are instant, at most one per step.
class Animator : public Component {
 public:
  /// Sets the controller and enters its default state.
  void SetController(std::shared_ptr<AnimatorController> controller);
  [[nodiscard]] const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  bool useUnscaledTime = false;
  float speed = 1.0f;

  void SetTrigger(const std::string& name) { triggers_.insert(name); }
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  [[nodiscard]] bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }

  /// Jumps to a state at a normalised time; false, with a warning, for an unknown state.
  bool Play(const std::string& state, float normalizedTime = 0.0f);
  /// One step: takes a due transition, then moves the current state on by `dt` seconds and poses
  /// the subtree. Advance(0) applies a just-set trigger at once.
  void Advance(float dt);

  [[nodiscard]] const std::string& currentStateName() const { return current_; }
  [[nodiscard]] bool IsInState(const std::string& name) const { return current_ == name; }
  /// Time in the current state over its clip length (0 for a state without a clip).
  [[nodiscard]] float normalizedTime() const;

  void OnEnable() override;
  void Update() override;

 private:
  void Enter(const std::string& state, float time);
  void Pose();
  std::shared_ptr<AnimatorController> controller_;
  std::set<std::string> triggers_;
  std::string current_;
  float time_ = 0.0f;
};

}  // namespace platform
