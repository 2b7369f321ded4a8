/*
 * Plays one clip at a time on an object's subtree. Play picks the clip, resets the time and poses
 * the first frame at once; Update then feeds the frame time to Advance. playing_ holds its own
 * reference, so changing `clip` or the list does not affect a clip already playing.
 */
#include "platform/render/ClipPlayer.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

void ClipPlayer::AddClip(std::shared_ptr<AnimationClip> c) {
  if (!c) return;
  std::erase_if(clips, [&](const auto& x) { return x && x->name == c->name; });
  // The default follows a replacement of the same name, but a running old clip plays on until the
  // next Play.
  if (!clip || clip->name == c->name) clip = c;
  clips.push_back(std::move(c));
}

AnimationClip* ClipPlayer::GetClip(const std::string& name) const {
  for (const auto& c : clips)
    if (c && c->name == name) return c.get();
  if (clip && clip->name == name) return clip.get();
  return nullptr;
}

bool ClipPlayer::Play() {
  if (!clip) return false;
  playing_ = clip;
  time_ = 0.0f;
  playing_->Sample(sceneObject(), 0.0f);
  return true;
}

bool ClipPlayer::Play(const std::string& name) {
  std::shared_ptr<AnimationClip> found;
  for (const auto& c : clips)
    if (c && c->name == name) found = c;
  // `clip` can be played by name even when it is not in the list.
  if (!found && clip && clip->name == name) found = clip;
  if (!found) {
    Log::Warning("The clip '" + name + "' does not exist on '" + sceneObject().name() + "'");
    return false;
  }
  playing_ = std::move(found);
  time_ = 0.0f;
  playing_->Sample(sceneObject(), 0.0f);
  return true;
}

void ClipPlayer::Stop() { playing_.reset(); }

void ClipPlayer::Stop(const std::string& name) {
  if (IsPlaying(name)) playing_.reset();
}

bool ClipPlayer::IsPlaying(const std::string& name) const { return playing_ && playing_->name == name; }

// A time past the end does not stop the clip here; the next Advance does that.
void ClipPlayer::SetTime(float seconds) {
  time_ = seconds;
  if (playing_) playing_->Sample(sceneObject(), playing_->WrapTime(time_));
}

void ClipPlayer::Advance(float dt) {
  if (!playing_) return;
  // Keep the clip alive while sampling even if a callback removes it from the list.
  std::shared_ptr<AnimationClip> c = playing_;
  time_ += dt * speed;
  c->Sample(sceneObject(), c->WrapTime(time_));
  // Checked after sampling, so the final pose is applied before a Once clip stops. ClampForever
  // never ends here.
  if (c->wrapMode == ClipWrapMode::Once && time_ >= c->length()) playing_.reset();
}

void ClipPlayer::OnEnable() {
  // A clip still in progress is not restarted, but a finished Once clip starts over, since
  // playing_ is null by then.
  if (playAutomatically && clip && !playing_) Play();
}

void ClipPlayer::Update() {
  const Engine& e = sceneObject().engine();
  Advance(useUnscaledTime ? e.unscaledDeltaTime() : e.deltaTime());
}

}  // namespace platform
