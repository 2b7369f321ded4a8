#pragma once
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace CorvaneTools::ui {

/// Repeat(t, length): t wrapped into [0, length].
float Repeat(float t, float length);
/// PingPong(t, length): rises from 0 to length and falls back, period 2 * length.
float PingPong(float t, float length);

/// Base of the time-driven tweens. While enabled (the component's own switch) it advances `elapsed`
/// each frame and applies OnProgress(GetProgress()), a ping-pong from 0 to 1 and back over each
/// duration; after `loopsCount` durations (when positive) it disables itself.
class TweenInTime : public platform::Component {
 public:
  /// Seconds of one 0 -> 1 -> 0 cycle.
  float duration = 1.0f;
  bool startsEnabled = false;
  /// Durations to play; 0 or less plays without end.
  float loopsCount = -1.0f;
  /// Real time instead of game time.
  bool realtime = false;

  [[nodiscard]] float elapsed() const { return elapsed_; }

  virtual void OnEnabledChanged() {}
  virtual void OnProgress(float progress) = 0;
  void Awake() override;
  [[nodiscard]] virtual float GetProgress() const;
  void Update() override;
  virtual void Play(float loops);
  virtual void PlayOnce() { Play(1.0f); }

  /// Starts or stops the tween: only when the state changes, elapsed restarts at 0, the state is
  /// set, progress 0 is applied and OnEnabledChanged() runs.
  void SetEnabled(bool enabled);
  void OnProgress() { OnProgress(GetProgress()); }
  void PlayLooped() { Play(-1.0f); }
  /// Plays and completes at the end of the first frame in which the tween is no longer enabled.
  [[nodiscard]] platform::Routine Playing(float loops);
  [[nodiscard]] platform::Routine PlayingOnce() { return Playing(1.0f); }

 protected:
  float elapsed_ = 0.0f;
};

/// Scales `tgt` uniformly from 1 to `tgtScale` and back.
class TweenScale : public TweenInTime {
 public:
  platform::Ref<platform::SceneObject> tgt;
  float tgtScale = 1.2f;
  void OnProgress(float progress) override;
};

/// Blends a graphic's colour from its start colour to `tgtColor` and back; stopping restores it.
class TweenColor : public TweenInTime {
 public:
  platform::Ref<platform::Graphic> tgt;
  glm::vec4 tgtColor{1.0f};
  glm::vec4 startCol{1.0f};
  void Awake() override;
  void OnEnabledChanged() override;
  void OnProgress(float progress) override;
};

/// An attention shake: in the first `idleTimeFraction` of each duration the target grows and wobbles
/// about the screen normal; for the rest it breathes gently.
class TweenShake : public TweenInTime {
 public:
  /// Its own object when unset.
  platform::Ref<platform::SceneObject> tgt;
  float tgtActionScale = 1.2f;
  /// Degrees.
  float shakeAngle = 5.0f;
  float shakeSpeed = 10.0f;
  float idleTimeFraction = 0.09f;
  float tgtIdleScale = 1.05f;
  int32_t idleScaleLoops = 2;

  TweenShake() {
    duration = 1.0f;
    loopsCount = -1.0f;
  }
  /// A saw from 0 to 1 over each duration.
  [[nodiscard]] float GetProgress() const override;
  void OnProgress(float progress) override;
  /// Plays the shake phase and most of the idle phase: 1 - idleTimeFraction of one duration.
  void PlayOnce() override;

 private:
  [[nodiscard]] platform::Transform* target() const;
};

}  // namespace CorvaneTools::ui
