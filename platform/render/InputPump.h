#pragma once
#include <SDL2/SDL.h>

#include "platform/core/EngineHooks.h"
#include "platform/core/Event.h"

namespace platform {

class Window;

/// Reads SDL's events at the start of each frame: closing the window asks the engine to quit,
/// losing and regaining focus pause and resume the application, a resize updates the screen size.
/// Every event is also raised on `events()` for the input layer.
class InputPump final : public IInputBackend {
 public:
  /// `window` may be null (events only; the screen size is then left alone).
  explicit InputPump(Window* window = nullptr);
  ~InputPump() override;
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;

  void PollEvents(Engine& engine) override;
  /// Handles one event as PollEvents would.
  void Handle(Engine& engine, const SDL_Event& event);

  Event<const SDL_Event&>& events() { return events_; }
  [[nodiscard]] bool focused() const { return focused_; }
  /// Raised with the new focus whenever it changes (after the engine heard of it).
  Event<bool>& focusChanged() { return focusChanged_; }
  /// Off: focus changes no longer pause the application (a replay plays the recorded ones).
  void SetFocusPausesApplication(bool pauses) { focusPauses_ = pauses; }

 private:
  Window* window_;
  Event<const SDL_Event&> events_;
  Event<bool> focusChanged_;
  bool focused_ = true;
  bool focusPauses_ = true;
};

}  // namespace platform
