#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/EngineHooks.h"
#include "platform/core/Event.h"
#include "platform/ui/Input.h"

namespace platform {

/// Input for headless runs: presses, moves, releases, keys and text at screen points in given
/// frames (the engine's frame count, 1 in the first frame). Pointer id -1 is the mouse's primary
/// button; 0 and up are fingers.
class ScriptedInput : public IInputBackend {
 public:
  ScriptedInput& Press(long long frame, glm::vec2 point, int pointerId = -1);
  ScriptedInput& Move(long long frame, glm::vec2 point, int pointerId = -1);
  ScriptedInput& Release(long long frame, glm::vec2 point, int pointerId = -1);
  /// Press in `frame`, release in the next one.
  ScriptedInput& Tap(long long frame, glm::vec2 point, int pointerId = -1);
  /// Press at `from` in `frame`, move in equal steps to reach `to` in frame + steps, release there
  /// in the frame after.
  ScriptedInput& Drag(long long frame, glm::vec2 from, glm::vec2 to, int steps, int pointerId = -1);
  ScriptedInput& Key(long long frame, KeyCode key, bool down);
  ScriptedInput& Text(long long frame, std::string utf8);

  /// Starts the input frame and plays the steps of the engine's current frame.
  void PollEvents(Engine& engine) override;
  /// The last frame that has a step (0 when empty).
  [[nodiscard]] long long lastFrame() const;
  void Clear() { steps_.clear(); }

 private:
  enum class Kind { Press, Move, Release, KeyDown, KeyUp, Text };
  struct Step {
    long long frame = 0;
    Kind kind = Kind::Press;
    glm::vec2 point{0.0f};
    int pointerId = -1;
    KeyCode key = KeyCode::None;
    std::string text;
  };
  static Step MakeStep(long long frame, Kind kind, glm::vec2 point, int pointerId);
  ScriptedInput& Add(Step step);
  std::vector<Step> steps_;
};

/// Reads SDL's events into Input. With an inner backend (the window's event pump) it subscribes
/// to that pump's events and lets it poll; without one it polls SDL itself and asks the engine to
/// quit when the window closes.
class SdlInputBackend : public IInputBackend {
 public:
  SdlInputBackend() = default;
  SdlInputBackend(IInputBackend* inner, Event<const SDL_Event&>* events);
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  void PollEvents(Engine& engine) override;

 private:
  IInputBackend* inner_ = nullptr;
  Event<const SDL_Event&>* events_ = nullptr;
  Event<const SDL_Event&>::Token token_ = 0;
};

}  // namespace platform
