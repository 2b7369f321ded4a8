#pragma once
#include <SDL2/SDL.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace platform {

struct WindowDef {
  std::string title = "Keelhart";
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool resizable = true;
  bool highDpi = true;
};

/// An SDL window with an OpenGL ES 3.0 context made current on the calling thread. One window at
/// a time: GL objects made for it are released with it.
class Window {
 public:
  /// Opens the window; null, with SDL's reason in `error`, when no window or context can be made.
  [[nodiscard]] static std::unique_ptr<Window> Create(const WindowDef& def, std::string* error = nullptr);
  /// Picks SDL's offscreen video driver when SDL_VIDEODRIVER is unset and there is no X11 or
  /// Wayland display, so that drawing (and screenshots) work on machines without a screen.
  /// Returns true when it chose offscreen.
  static bool ChooseVideoDriver();

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] SDL_Window* handle() const { return window_; }
  [[nodiscard]] uint32_t id() const { return SDL_GetWindowID(window_); }
  /// Size in screen points.
  [[nodiscard]] glm::ivec2 size() const;
  /// Size of the framebuffer in pixels (larger than size() on high-DPI screens).
  [[nodiscard]] glm::ivec2 drawableSize() const;
  [[nodiscard]] bool fullscreen() const;
  void SetFullscreen(bool fullscreen);
  void SetTitle(const std::string& title);
  /// The display's refresh rate in Hz (60 when unknown).
  [[nodiscard]] int refreshRate() const;
  bool SetSwapInterval(int interval);
  void Swap();

  [[nodiscard]] const std::string& glVersion() const { return glVersion_; }
  [[nodiscard]] const std::string& glRenderer() const { return glRenderer_; }
  [[nodiscard]] const std::string& videoDriver() const { return videoDriver_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  uint64_t contextId_ = 0;
  std::string glVersion_, glRenderer_, videoDriver_;
};

}  // namespace platform
