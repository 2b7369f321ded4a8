#include "platform/core/Clipboard.h"

#include <SDL.h>

#include "platform/core/ProcessState.h"

namespace platform {
namespace {
std::optional<std::string>& Local() {
  static std::optional<std::string> text;
  return text;
}
bool SystemAvailable() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

void Clipboard::SetText(const std::string& text) {
  if (SystemAvailable() && SDL_SetClipboardText(text.c_str()) == 0) return;
  Local() = text;
  ProcessState::RegisterReset("local clipboard", [] { Local().reset(); });
}

std::optional<std::string> Clipboard::GetText() {
  if (SystemAvailable() && SDL_HasClipboardText()) {
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
  }
  return Local();
}

}  // namespace platform
