/*
 * Feeds a recording to the engine frame by frame and compares state hashes along the way.
 * BeginFrame loads the next frame and steps the clocks, PollEvents hands its events to Input, and
 * EndFrame checks a checkpoint if one was taken at that frame. They share frame_ and the cursor,
 * so they must run in that order. The recording is held by reference and must outlive the player.
 */
#include "platform/replay/ReplayPlayer.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/ui/Input.h"

namespace platform::replay {

ReplayPlayer::ReplayPlayer(const Recording& recording, std::function<uint64_t()> stateHash)
    : recording_(recording), stateHash_(std::move(stateHash)), cursor_(recording) {
  utcClock_.ms = recording.header.startUtcMs;
  recordedScreen_ = recording.header.screen;
  Clipboard::SetSource([this]() -> std::optional<std::string> {
    // Pastes are served in order from the list PollEvents filled for the current frame.
    if (nextPaste_ >= pastes_.size()) return std::nullopt;
    return pastes_[nextPaste_++];
  });
  // The start's checkpoint (frame 0) checks the file, not a state.
  while (nextCheckpoint_ < recording.checkpoints.size() && recording.checkpoints[nextCheckpoint_].frame == 0)
    ++nextCheckpoint_;
}

void ReplayPlayer::SetApplyScreenSize(bool apply) {
  applyScreen_ = apply;
  // Applies the starting size, not the latest recorded one, so the call belongs before the first
  // frame.
  if (apply) Screen::SetSize(recording_.header.screen.x, recording_.header.screen.y);
}

bool ReplayPlayer::BeginFrame() {
  if (!cursor_.Next(frame_)) return false;
  frameClock_.us += frame_.deltaUs;
  utcClock_.ms += frame_.utcDeltaMs;
  const auto& fixed = recording_.header.fixedDelta;
  // With a fixed delta the frames carry 0, so the step comes from the header; otherwise a delta of
  // 16667 us adds 0.016667 s.
  seconds_ += fixed ? *fixed : static_cast<double>(frame_.deltaUs) / 1e6;
  return true;
}

ReplayPlayer::~ReplayPlayer() {
  // The source captured this object, so it has to be removed before the object is gone.
  Clipboard::SetSource(nullptr);
  Input::SetPixelScale(glm::vec2(1.0f));
}

void ReplayPlayer::PollEvents(Engine& engine) {
  Input::BeginFrame();
  // The frame's pastes, in order; one more than were recorded finds nothing.
  pastes_.clear();
  nextPaste_ = 0;
  if (inner_) inner_->PollEvents(engine);
  using K = ReplayEvent::Kind;
  for (const ReplayEvent& e : frame_.events) {
    // recordedScreen_ can change within the loop, so positions after a ScreenSize event are scaled
    // from the new size.
    const glm::vec2 at{ScalePosition(e.position.x, recordedScreen_.x, Screen::width()),
                       ScalePosition(e.position.y, recordedScreen_.y, Screen::height())};
    switch (e.kind) {
      case K::TouchDown: Input::TouchDown(e.id, at); break;
      case K::TouchMove: Input::TouchMove(e.id, at); break;
      case K::TouchUp: Input::TouchUp(e.id, at); break;
      case K::TouchCancel: Input::TouchCancel(e.id); break;
      case K::MouseMove: Input::MouseMove(at); break;
      case K::MouseButton: Input::MouseButton(e.id, e.down); break;
      case K::MouseWheel: Input::MouseWheel({static_cast<float>(e.x), static_cast<float>(e.y)}); break;
      case K::MouseLeave: Input::MouseLeave(); break;
      case K::KeyDown: Input::KeyDown(static_cast<KeyCode>(e.key)); break;
      case K::KeyUp: Input::KeyUp(static_cast<KeyCode>(e.key)); break;
      case K::Text: Input::TextInput(e.text); break;
      case K::Focus: engine.SetApplicationPaused(!e.down); break;
      case K::Clipboard:
        pastes_.push_back(e.down ? std::optional<std::string>(e.text) : std::nullopt);
        break;
      case K::ScreenSize:
        recordedScreen_ = {e.x, e.y};
        if (applyScreen_) Screen::SetSize(e.x, e.y);
        break;
    }
  }
  // Set after the loop so that a size change in this frame counts: 540 recorded on a 1080 screen
  // gives 2.
  Input::SetPixelScale({ScalePosition(1.0f, recordedScreen_.x, Screen::width()),
                        ScalePosition(1.0f, recordedScreen_.y, Screen::height())});
}

void ReplayPlayer::EndFrame() {
  const auto& cps = recording_.checkpoints;
  const long long now = cursor_.frame();
  while (nextCheckpoint_ < cps.size() && cps[nextCheckpoint_].frame < now) ++nextCheckpoint_;
  if (nextCheckpoint_ >= cps.size() || cps[nextCheckpoint_].frame != now) return;
  const Checkpoint& cp = cps[nextCheckpoint_++];
  const uint64_t hash = stateHash_ ? stateHash_() : 0;
  ++checked_;
  if (hash == cp.stateHash) {
    // Frozen at the first parting, even if later hashes match again.
    if (!parting_) agreed_ = now;
  } else if (!parting_) {
    parting_ = cp;
    partingHash_ = hash;
  }
}

}  // namespace platform::replay
