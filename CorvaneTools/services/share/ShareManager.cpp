/*
 * Turns a text and optional title into a ShareRequest and hands it to the installed share sheet,
 * or to the desktop fallback when none is set. The fallback runs the in-game window as a routine
 * on the current engine and passes the answer back through callbacks, copying the text on the way
 * if the player confirmed.
 */
#include "CorvaneTools/services/share/ShareManager.h"

#include <memory>

#include "CorvaneTools/services/share/ShareNativeWindow.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {

ShareManager::ShareSheet& Sheet() {
  // Built on first use, so a sheet can be installed at any point of static initialization.
  static ShareManager::ShareSheet sheet;
  return sheet;
}

/// The desktop's share sheet: the window, and the clipboard when the player confirms.
void DesktopShareSheet(const ShareRequest& request, ShareManager::OnResponse onResult) {
  // The callback copies the text because the request is a local of Share and is gone before the
  // player answers.
  ShareManager::ShowEmulation(request.text, request.title.value_or(""),
                              [text = request.text, onResult = std::move(onResult)](bool shared) {
                                if (shared) platform::Clipboard::SetText(text);
                                if (onResult) onResult(shared);
                              });
}

// Strings are taken by value: the routine outlives the call that started it, so references would
// dangle.
platform::Routine Emulate(std::string text, std::string title, ShareManager::OnResponse onResponse) {
  // Named: GCC 12 mishandles a temporary awaitable that owns state.
  ui::ValueRoutine<bool> show = ShareNativeWindow::Show(title, text);
  const bool shared = co_await show;
  if (onResponse) onResponse(shared);
}

}  // namespace

void ShareManager::Share(const std::string& text) { Share(text, std::string(), OnResponse()); }
void ShareManager::Share(const std::string& text, const std::string& title) { Share(text, title, OnResponse()); }
void ShareManager::Share(const std::string& text, OnResponse onResponse) { Share(text, std::string(), std::move(onResponse)); }

void ShareManager::Share(const std::string& text, const std::string& title, OnResponse onResponse) {
  ShareRequest request{text, std::nullopt, std::nullopt};
  if (!title.empty()) {
    request.title = title;
    request.subject = title;
  }
  // The request is passed by reference, so a sheet that answers later must copy what it needs.
  if (Sheet())
    Sheet()(request, std::move(onResponse));
  else
    DesktopShareSheet(request, std::move(onResponse));
}

void ShareManager::ShowEmulation(const std::string& text, const std::string& title, OnResponse onResponse) {
  platform::Engine* engine = platform::Engine::CurrentOrNull();
  if (!engine) {
    platform::Log::Error("Cannot show the share window: no main loop is running");
    // Answers false within this call, so the caller is not left waiting.
    if (onResponse) onResponse(false);
    return;
  }
  engine->RunRoutine(Emulate(text, title, std::move(onResponse)));
}

void ShareManager::SetShareSheet(ShareSheet sheet) {
  Sheet() = std::move(sheet);
  platform::ProcessState::RegisterReset("share sheet", [] { Sheet() = nullptr; });
}

}  // namespace CorvaneTools::services
