#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/AnimationClip.h"

namespace platform {

/// Plays named clips on its object's subtree, one at a time, advanced by the frame time in Update.
class ClipPlayer : public Component {
 public:
  std::vector<std::shared_ptr<AnimationClip>> clips;
  /// The clip Play() starts (and that plays when the player is enabled, if playAutomatically).
  std::shared_ptr<AnimationClip> clip;
  bool playAutomatically = true;
  bool useUnscaledTime = false;
  float speed = 1.0f;

  /// Adds a clip under its name (replacing one of the same name); the first becomes `clip`.
  void AddClip(std::shared_ptr<AnimationClip> clip);
  [[nodiscard]] AnimationClip* GetClip(const std::string& name) const;

  /// Starts `clip` from its beginning; false when there is none.
  bool Play();
  /// Starts the named clip from its beginning (also when it already plays); false, with a
  /// warning, when there is no clip of that name.
  bool Play(const std::string& name);
  void Stop();
  /// Stops only if the named clip is the one playing.
  void Stop(const std::string& name);
  [[nodiscard]] bool isPlaying() const { return playing_ != nullptr; }
  [[nodiscard]] bool IsPlaying(const std::string& name) const;
  /// The playing clip, or null.
  [[nodiscard]] const AnimationClip* current() const { return playing_.get(); }
  /// Seconds played of the current clip.
  [[nodiscard]] float time() const { return time_; }
  void SetTime(float seconds);

  /// Moves the playing clip on by `dt` seconds and poses the subtree.
  void Advance(float dt);

  void OnEnable() override;
  void Update() override;

 private:
  std::shared_ptr<AnimationClip> playing_;
  float time_ = 0.0f;
};

}  // namespace platform
