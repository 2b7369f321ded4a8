/*
 * Drains SDL's event queue when polled and turns quit, focus and size events into calls on the
 * engine and Camera. PollEvents passes each event through Handle, so one handed in directly takes
 * the same path. Recognised or not, it then goes to the subscribers of `events_`.
 */
#include "platform/render/InputPump.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"

namespace platform {

InputPump::InputPump(Window* window) : window_(window) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) Log::Error(std::string("SDL events cannot start: ") + SDL_GetError());
  if (window_) Camera::SetScreenSizeForWindow(window_->drawableSize());
}

InputPump::~InputPump() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

void InputPump::PollEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(engine, e);
}

void InputPump::Handle(Engine& engine, const SDL_Event& e) {
  auto setFocus = [&](bool focused) {
    // `focused_` starts true, so an early focus gain does nothing and a repeated loss doesn't
    // pause again.
    if (focused == focused_) return;
    focused_ = focused;
    engine.SetApplicationPaused(!focused);
  };
  switch (e.type) {
    case SDL_QUIT:
      engine.RequestQuit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      setFocus(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setFocus(true);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          engine.RequestQuit();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          setFocus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          setFocus(true);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // The event's own size is in window units, which can differ from drawable pixels on
          // high-DPI screens.
          if (window_) Camera::SetScreenSizeForWindow(window_->drawableSize());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Comes last, so subscribers run after the calls above.
  events_.Invoke(e);
}

}  // namespace platform
