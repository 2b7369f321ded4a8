/*
 * Connects the engine to the browser page: query arguments, the frame loop, visibility changes,
 * storage syncs and the run's report. Calls into the page go through small EM_JS functions, and
 * the page calls back through the exported C functions. State that must outlive a call is put on
 * the heap and crosses the boundary as a void pointer, to be taken back into a unique_ptr at its
 * last use.
 */
#include "platform/web/Page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/core/Log.h"

namespace platform::web {
namespace {

// Undoes URL encoding: "a+b%21" becomes "a b!". A percent sign without two hexadecimal digits
// after it is kept as it stands.
std::string Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Lives on the heap from RunOnAnimationFrames until the frame function returns false.
struct Loop {
  std::function<bool()> frame;
  std::function<void()> done;
};

// For the page's tests and figures: frames run so far, and when the first one ended (milliseconds
// since navigation).
EM_JS(void, keelhart_js_frame_done, (), {
  window.keelhartFrames = (window.keelhartFrames || 0) + 1;
  if (window.keelhartFrames == 1) window.keelhartFirstFrameMs = performance.now();
});

void OnAnimationFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  const bool more = loop->frame();
  keelhart_js_frame_done();
  if (more) return;
  // The loop is cancelled before the Loop is freed, so no later frame can be given a dangling
  // pointer. The unique_ptr keeps it alive while done runs.
  emscripten_cancel_main_loop();
  std::unique_ptr<Loop> owned(loop);
  if (owned->done) owned->done();
}

// An empty function becomes a null pointer, which tells the page's script not to call back at all.
std::function<void()>* TakeCallback(std::function<void()> then) {
  return then ? new std::function<void()>(std::move(then)) : nullptr;
}

}  // namespace

// Holds a single handler, so setting another replaces it. The local static is built on first use,
// whatever the order of start-up.
std::function<void(bool)>& VisibilityHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

// Called by keelhart-pre.js's visibilitychange listener.
extern "C" EMSCRIPTEN_KEEPALIVE void keelhart_page_visibility(int hidden) {
  // The page may change visibility before a handler is set.
  if (VisibilityHandler()) VisibilityHandler()(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void keelhart_storage_synced(void* callback) {
  // Takes ownership, so each callback pointer may be handed back just once.
  std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(callback));
  if (then && *then) (*then)();
}

// The sync itself lives in the page's script (keelhart-pre.js), which also syncs on a timer and
// when the page is hidden.
EM_JS(void, keelhart_js_sync, (void* callback), {
  Module.keelhartSync(function() { if (callback) Module._keelhart_storage_synced(callback); });
});

EM_JS(void, keelhart_js_publish, (const char* json), {
  var text = UTF8ToString(json);
  window.keelhartReport = JSON.parse(text);
  console.log('KEELHART_REPORT ' + text);
});

EM_JS(char*, keelhart_js_query, (), {
  var q = (typeof location !== 'undefined' && location.search) ? location.search : "";
  var size = lengthBytesUTF8(q) + 1;
  var p = _malloc(size);
  stringToUTF8(q, p, size);
  return p;
});

std::vector<std::string> QueryArguments(const std::string& query, const std::vector<std::string>& allowed) {
  std::vector<std::string> args;
  std::string rest = !query.empty() && query[0] == '?' ? query.substr(1) : query;
  size_t pos = 0;
  // After the last pair pos becomes size + 1 and ends the loop; a trailing '&' only yields an
  // empty pair, which is skipped.
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    if (amp == std::string::npos) amp = rest.size();
    const std::string pair = rest.substr(pos, amp - pos);
    pos = amp + 1;
    if (pair.empty()) continue;
    // The pair is split before decoding, so an encoded '&' or '=' inside a value stays part of it.
    const size_t eq = pair.find('=');
    const std::string name = Decode(pair.substr(0, eq));
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      Log::Warning("The page ignores the query parameter '" + name + "'");
      continue;
    }
    args.push_back("--" + name);
    // "name=" passes an empty argument after the name, while "name" alone passes none.
    if (eq != std::string::npos) args.push_back(Decode(pair.substr(eq + 1)));
  }
  return args;
}

std::string PageQuery() {
  char* text = keelhart_js_query();
  std::string query = text ? text : "";
  std::free(text);
  return query;
}

void RunOnAnimationFrames(std::function<bool()> frame, std::function<void()> done) {
  // Allocated because main returns while the browser still calls the frames; OnAnimationFrame
  // frees it.
  auto* loop = new Loop{std::move(frame), std::move(done)};
  // 0 frames a second: the browser's animation frames; no simulated infinite loop, main returns.
  emscripten_set_main_loop_arg(OnAnimationFrame, loop, 0, 0);
}

const char* StorageFolder() { return "/keelhart"; }

void SyncStorage(std::function<void()> then) { keelhart_js_sync(TakeCallback(std::move(then))); }

void OnVisibilityChange(std::function<void(bool)> handler) { VisibilityHandler() = std::move(handler); }

void PublishReport(const std::string& json) { keelhart_js_publish(json.c_str()); }

}  // namespace platform::web
