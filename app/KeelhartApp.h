#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class IInputBackend;
}

namespace Keelhart::app {

/// The program's command line.
struct AppOptions {
  bool headless = false;
  long long frames = 0;                ///< 0: until the window closes or a signal arrives
  std::optional<double> dt;            ///< fixed frame delta in seconds
  std::optional<uint64_t> dtJitter;    ///< with dt: each frame's delta varies around it, from this seed
  std::string dataDir;                 ///< empty: the XDG data folder
  std::string buildMode;               ///< empty: the build-mode settings asset
  std::optional<uint64_t> seed;
  std::string scene;                   ///< a developer scene instead of the game
  std::string collector;               ///< empty: the analytics settings' collector URL
  std::string report;                  ///< "-" for standard output
  bool reportToCaller = false;         ///< KeelhartRun::Finish hands the report out (a page's run)
  bool autoplay = false;               ///< the bot plays
  int levels = 0;                      ///< levels the bot plays; 0: every authored level once
  bool autoplayLose = false;           ///< the bot rams the rocks (to show and test a lost level)
  bool autoplayAdvise = false;         ///< the bot's finger goes to standard output, not into the game
  // Window and screenshots (used when drawing).
  int width = 540, height = 960;
  bool fullscreen = false;
  std::string screenshot;
  int screenshotEvery = 0;
  bool sizeGiven = false;              ///< --size was on the command line
  // Recording and replaying a run (docs/replay-format.md).
  std::string record;                  ///< write the run to this file as it goes
  std::string replay;                  ///< play this recording instead of the live clock and input
  std::optional<double> speed;         ///< watch the replay at this many times its speed
  bool replayAnyBuild = false;         ///< replay a recording of another build all the same
  bool replayAnyCommit = false;        ///< replay another build's recording whose shipped data agrees
  /// The bug report's ring of recent recording: on, off, or none: on in develop builds in a window
  /// when nothing else records or replays and the bot does not play.
  std::optional<bool> bugReportRing;
  double bugReportSegmentSeconds = 60; ///< the ring's segment length (tests make it short)
  uint64_t bugReportRingBytes = 8u << 20; ///< the ring keeps the whole run while it takes this much
  /// A test's scripted input, played instead of the live one (not with the bot).
  platform::IInputBackend* script = nullptr;
  /// When the process started, for the start-up figure of the report.
  std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

/// Turns SIGINT and SIGTERM into the normal quit path (the game saves). The first thing a
/// process does: a signal that comes earlier kills it. A signal that arrived before the game
/// started ends it after its first frame.
void InstallQuitSignals();

/// Parses the command line. Returns the exit code to stop with (0 after --help), or none to run.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& options);

/// Runs the game (or a developer scene) and returns the process exit code.
int RunKeelhart(const AppOptions& options);

/// A started run of the game, one frame at a time: for a frame loop the program does not own (a
/// browser's animation frames). RunKeelhart is Start, Frame until false, Finish.
class KeelhartRun {
 public:
  /// Starts the game or the developer scene; none when it cannot (`exitCode` says how it ended).
  [[nodiscard]] static std::unique_ptr<KeelhartRun> Start(const AppOptions& options, int& exitCode);
  ~KeelhartRun();
  /// One frame; false once the run is over (a quit was asked for, or the frames are done).
  bool Frame();
  /// Handles the window's pending events now, between frames: a page being hidden gets no next
  /// frame before it may be closed.
  void HandleEventsNow();
  /// Ends the run at the next frame through the normal quit path, as a quit signal does.
  void RequestQuit();
  /// No window: nothing is drawn, so a caller may run several frames in one of its own.
  [[nodiscard]] bool headless() const;
  /// Ends the run through the normal quit path (the game saves) and writes the report when asked
  /// for; `report`, when given, receives it too. Returns the exit code.
  int Finish(nlohmann::json* report = nullptr);

 private:
  KeelhartRun() = default;
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace Keelhart::app
