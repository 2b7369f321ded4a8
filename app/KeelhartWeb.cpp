// The game in a browser page: the page's query string is the command line, the browser's animation
// frames are the frame loop, the data folder lives in IndexedDB and the report goes to the page.
#ifdef __EMSCRIPTEN__
#include "app/KeelhartWeb.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/web/Page.h"

namespace Keelhart::app {
namespace {
KeelhartRun* g_pageRun = nullptr;
}  // namespace

// window.keelhartQuit(): the page's tests and tools end a run whenever they are done with it.
extern "C" EMSCRIPTEN_KEEPALIVE void keelhart_page_quit() {
  if (g_pageRun) g_pageRun->RequestQuit();
}

std::vector<std::string> PageArguments() {
  static const std::vector<std::string> kPageFlags = {
      "frames", "dt",     "dt-jitter", "seed",   "build-mode",       "scene",
      "autoplay", "levels", "autoplay-lose", "replay", "replay-any-build", "record", "collector"};
  std::vector<std::string> given = platform::web::QueryArguments(platform::web::PageQuery(), kPageFlags);
  std::vector<std::string> args;
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--replay") {
      // The page fetched the recording at that address into its file system before main.
      if (i + 1 < given.size() && given[i + 1].rfind("--", 0) != 0) ++i;
      args.insert(args.end(), {"--headless", "--replay", platform::web::kReplayFile});
    } else if (given[i] == "--record") {
      if (i + 1 < given.size() && given[i + 1].rfind("--", 0) != 0) ++i;
      args.insert(args.end(), {"--record", platform::web::kRecordingFile});
    } else {
      args.push_back(given[i]);
    }
  }
  return args;
}

int RunKeelhartInPage(AppOptions o) {
  if (o.dataDir.empty() && o.replay.empty()) o.dataDir = platform::web::StorageFolder();
  // The report goes to the page when the run ends, not to a file.
  o.report.clear();
  o.reportToCaller = true;
  // The window takes the canvas's size as the page's style sets it; the drawable follows the
  // device pixel ratio.
  double cssWidth = 0, cssHeight = 0;
  if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS && cssWidth >= 1 &&
      cssHeight >= 1) {
    o.width = static_cast<int>(std::lround(cssWidth));
    o.height = static_cast<int>(std::lround(cssHeight));
  }
  int exitCode = 0;
  KeelhartRun* run = KeelhartRun::Start(o, exitCode).release();
  if (!run) {
    // The page's tests and watchers wait for a report: a run that could not start gives one too.
    platform::web::PublishReport(nlohmann::json{{"exitCode", exitCode}, {"started", false}}.dump());
    return exitCode;
  }
  g_pageRun = run;
  // Hidden, the page pauses the game at once through the window's own focus path (the game saves
  // on pause); the storage is written right after.
  platform::web::OnVisibilityChange([run](bool hidden) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = hidden ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    run->HandleEventsNow();
  });
  platform::web::RunOnAnimationFrames(
      [run] {
        // Nothing is drawn headless (a replay): frames run for most of the animation frame.
        if (!run->headless()) return run->Frame();
        const double until = emscripten_get_now() + 12;
        while (run->Frame())
          if (emscripten_get_now() >= until) return true;
        return false;
      },
      [run] {
        nlohmann::json report;
        report["exitCode"] = run->Finish(&report);
        platform::web::OnVisibilityChange({});
        g_pageRun = nullptr;
        delete run;
        // Published once the quit's save is in IndexedDB, so that a reload after the report finds it.
        platform::web::SyncStorage([text = report.dump()] { platform::web::PublishReport(text); });
      });
  return 0;
}

}  // namespace Keelhart::app
#endif
