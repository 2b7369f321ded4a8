#pragma once
#include <functional>
#include <string>
#include <vector>

// The browser's side of the engine layer: only built for the web (emscripten).
namespace platform::web {

/// Where the page puts the recording that `?replay=URL` names (fetched before main starts), and
/// where `?record` writes the run (`window.keelhartRecording()` hands out its bytes); both outside
/// the stored folder.
inline constexpr const char* kReplayFile = "/tmp/keelhart-replay.khr";
inline constexpr const char* kRecordingFile = "/tmp/keelhart-recording.khr";

/// The page's query string as command-line arguments: "?autoplay&levels=1" gives
/// {"--autoplay", "--levels", "1"}. Names outside `allowed` are left out with a warning.
[[nodiscard]] std::vector<std::string> QueryArguments(const std::string& query, const std::vector<std::string>& allowed);
/// The running page's own query string ("?..." or empty).
[[nodiscard]] std::string PageQuery();

/// Calls `frame` on each of the browser's animation frames until it returns false, then `done` once.
/// Returns at once: the browser owns the loop.
void RunOnAnimationFrames(std::function<bool()> frame, std::function<void()> done);

/// The folder that persists in the page's IndexedDB (mounted and read before main starts).
[[nodiscard]] const char* StorageFolder();
/// Writes the storage folder through to IndexedDB in one transaction, soon; `then` runs after.
void SyncStorage(std::function<void()> then = {});

/// Called when the page is hidden (true) or shown again (false), before the storage is written.
void OnVisibilityChange(std::function<void(bool hidden)> handler);

/// Hands the run's report to the page: `window.keelhartReport` and one console line
/// "KEELHART_REPORT <json>".
void PublishReport(const std::string& json);

}  // namespace platform::web
