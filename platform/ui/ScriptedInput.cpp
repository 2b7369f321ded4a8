/*
 * Feeds Input either from a scripted list of steps or from SDL events. The builder methods turn
 * presses, drags, keys and text into steps sorted by frame, and the scripted PollEvents replays
 * those that match the engine's frame count. The SDL backend either listens to another backend's
 * event source or drains the queue itself. Both start the input frame before they pass anything
 * on.
 */
#include "platform/ui/ScriptedInput.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Engine.h"

namespace platform {

ScriptedInput::Step ScriptedInput::MakeStep(long long frame, Kind kind, glm::vec2 point, int pointerId) {
  Step s;
  s.frame = frame;
  s.kind = kind;
  s.point = point;
  s.pointerId = pointerId;
  return s;
}

ScriptedInput& ScriptedInput::Add(Step step) {
  // Stable: steps of one frame play in the order they were written.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), step.frame,
                             [](long long f, const Step& s) { return f < s.frame; });
  // The position found is the first step of a later frame: with frames 1, 3, 3, 5 a new step for 3
  // goes in before the 5.
  steps_.insert(at, std::move(step));
  return *this;
}

ScriptedInput& ScriptedInput::Press(long long frame, glm::vec2 point, int pointerId) {
  return Add(MakeStep(frame, Kind::Press, point, pointerId));
}
ScriptedInput& ScriptedInput::Move(long long frame, glm::vec2 point, int pointerId) {
  return Add(MakeStep(frame, Kind::Move, point, pointerId));
}
ScriptedInput& ScriptedInput::Release(long long frame, glm::vec2 point, int pointerId) {
  return Add(MakeStep(frame, Kind::Release, point, pointerId));
}

ScriptedInput& ScriptedInput::Tap(long long frame, glm::vec2 point, int pointerId) {
  Press(frame, point, pointerId);
  return Release(frame + 1, point, pointerId);
}

// From x 0 to 100 in 4 steps at frame 10: press in 10, moves to 25, 50, 75 and 100 in frames 11 to
// 14, release in 15.
ScriptedInput& ScriptedInput::Drag(long long frame, glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
  // At least one step, which also keeps the division below away from zero.
  steps = std::max(steps, 1);
  Press(frame, from, pointerId);
  for (int i = 1; i <= steps; ++i)
    Move(frame + i, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), pointerId);
  return Release(frame + steps + 1, to, pointerId);
}

ScriptedInput& ScriptedInput::Key(long long frame, KeyCode key, bool down) {
  Step s = MakeStep(frame, down ? Kind::KeyDown : Kind::KeyUp, {}, -1);
  s.key = key;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::Text(long long frame, std::string utf8) {
  Step s = MakeStep(frame, Kind::Text, {}, -1);
  s.text = std::move(utf8);
  return Add(std::move(s));
}

// The list is sorted, so its last step has the highest frame.
long long ScriptedInput::lastFrame() const { return steps_.empty() ? 0 : steps_.back().frame; }

void ScriptedInput::PollEvents(Engine& engine) {
  Input::BeginFrame();
  const long long frame = engine.frameCount();
  for (const Step& s : steps_) {
    // Steps stay in the list after playing, and one written for a frame already gone by is
    // skipped.
    if (s.frame != frame) continue;
    const bool mouse = s.pointerId < 0;
    switch (s.kind) {
      case Kind::Press:
        if (mouse) {
          // The position goes first, so that the button changes at the step's point.
          Input::MouseMove(s.point);
          Input::MouseButton(0, true);
        } else {
          Input::TouchDown(s.pointerId, s.point);
        }
        break;
      case Kind::Move:
        if (mouse)
          Input::MouseMove(s.point);
        else
          Input::TouchMove(s.pointerId, s.point);
        break;
      case Kind::Release:
        if (mouse) {
          Input::MouseMove(s.point);
          Input::MouseButton(0, false);
        } else {
          Input::TouchUp(s.pointerId, s.point);
        }
        break;
      case Kind::KeyDown: Input::KeyDown(s.key); break;
      case Kind::KeyUp: Input::KeyUp(s.key); break;
      case Kind::Text: Input::TextInput(s.text); break;
    }
  }
}

SdlInputBackend::SdlInputBackend(IInputBackend* inner, Event<const SDL_Event&>* events) : inner_(inner), events_(events) {
  if (events_) token_ = events_->Subscribe([](const SDL_Event& e) { Input::HandleSdlEvent(e); });
}

SdlInputBackend::~SdlInputBackend() {
  // The event source is not owned and must outlive this object.
  if (events_) events_->Unsubscribe(token_);
}

void SdlInputBackend::PollEvents(Engine& engine) {
  Input::BeginFrame();
  // Events raised by the inner poll reach Input through the subscription made in the constructor,
  // so the queue is not drained here as well.
  if (inner_) {
    inner_->PollEvents(engine);
    return;
  }
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The quit event is still handed to Input like the others.
    if (e.type == SDL_QUIT) engine.RequestQuit();
    Input::HandleSdlEvent(e);
  }
}

}  // namespace platform
