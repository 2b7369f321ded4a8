/*
 * Copies and pastes text through SDL, keeping a process-local text for when SDL has no video or
 * refuses the copy. Reads go to a replacement source if one is set, and the tap sees the result,
 * even an empty one, before the caller does.
 */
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
std::function<std::optional<std::string>()> g_source;
std::function<void(const std::optional<std::string>&)> g_readTap;

std::optional<std::string> SystemText() {
  // An empty system clipboard also falls through to the local text.
  if (SystemAvailable() && SDL_HasClipboardText()) {
    char* raw = SDL_GetClipboardText();
    // Copied first, because the buffer from SDL must be released with SDL_free.
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
  }
  return Local();
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
  if (SystemAvailable() && SDL_SetClipboardText(text.c_str()) == 0) return;
  Local() = text;
  ProcessState::RegisterReset("local clipboard", [] { Local().reset(); });
}

std::optional<std::string> Clipboard::GetText() {
  std::optional<std::string> text = g_source ? g_source() : SystemText();
  if (g_readTap) g_readTap(text);
  return text;
}

void Clipboard::SetSource(std::function<std::optional<std::string>()> source) { g_source = std::move(source); }
void Clipboard::SetReadTap(std::function<void(const std::optional<std::string>&)> tap) { g_readTap = std::move(tap); }

}  // namespace platform
