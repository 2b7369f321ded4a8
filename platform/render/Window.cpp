/*
 * Opens an SDL window with an OpenGL ES 3.0 context and ties that context to the id by which other
 * rendering code tells whether its GL objects are still usable. ChooseVideoDriver has to run
 * before Create, since SDL reads the driver choice when its video subsystem starts. Create
 * publishes the new context id and the destructor withdraws it; only one such context may be live
 * at a time.
 */
#include "platform/render/Window.h"

#include <GLES3/gl3.h>

#include <cstdlib>

#include "platform/core/LeakCheck.h"
#include "platform/render/GpuHandles.h"

namespace platform {

// Returns true only when it switched SDL to the offscreen driver, which happens when no driver was
// asked for and neither X11 nor Wayland announces a display. Variables set to an empty string
// count as unset.
bool Window::ChooseVideoDriver() {
#ifdef __EMSCRIPTEN__
  return false;  // a page always has its canvas
#endif
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return false;
  // The last argument allows overwriting; without it a variable that exists but is empty would
  // stay empty.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  return true;
}

std::unique_ptr<Window> Window::Create(const WindowDef& def, std::string* error) {
  // Appends SDL's latest error, so it must run before cleanup calls that could replace that text.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (gpu::LiveContext() != 0) {
    if (error) *error = "a window with a GL context is already open";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL cannot start its video subsystem");
  std::unique_ptr<Window> w(new Window());
  w->videoDriver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";

  // SDL applies these while creating the window and context, so they must be set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (def.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Each side falls back on its own: a width of 0 with a height of 400 opens 540x400.
  const int width = def.width > 0 ? def.width : 540, height = def.height > 0 ? def.height : 960;
  NoteGlDriverLoaded();  // SDL loads the GL library with the window
  w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    auto r = fail("SDL cannot open a " + std::to_string(width) + "x" + std::to_string(height) + " window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return r;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    auto r = fail("no OpenGL ES 3.0 context can be made");
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return r;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // A fresh id makes holders of GL objects see that theirs belong to an earlier context;
  // Shader::GetProgram rebuilds on such a change.
  w->contextId_ = gpu::NewContextId();
  gpu::SetLiveContext(w->contextId_);
  if (const auto* v = glGetString(GL_VERSION)) w->glVersion_ = reinterpret_cast<const char*>(v);
  if (const auto* r = glGetString(GL_RENDERER)) w->glRenderer_ = reinterpret_cast<const char*>(r);
  return w;
}

Window::~Window() {
  if (context_) {
    // GL objects still held by meshes and textures die with the context; they must not be deleted later.
    if (gpu::LiveContext() == contextId_) gpu::SetLiveContext(0);
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

// Size in pixels, which can exceed size() on a high-DPI display. It falls back to size() when SDL
// reports nothing usable.
glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return size();
  return {w, h};
}

// SDL's desktop fullscreen flag contains this bit, so the test covers both fullscreen modes.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL gives a rate of 0 when it is unknown; that case and failed queries end in the default of
  // 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

// Acts on the current context: 0 swaps at once, 1 waits for the display's refresh. False means the
// interval was not accepted.
bool Window::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace platform
