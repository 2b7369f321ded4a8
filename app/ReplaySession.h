#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/KeelhartApp.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayReader.h"

namespace Keelhart::app {

/// The files of the data folder a run reads at its start (the save, the settings store, the
/// developer's balance and game speed): a recording carries them, a replay starts from them.
[[nodiscard]] const std::vector<std::string>& CapturedDataFiles();

/// This build, as its configure-time stamp names it.
[[nodiscard]] platform::replay::BuildIdentity ThisBuild();

/// The shipped files that decide a run (settings assets, the build manifest, the levels), by
/// name ("settings/AdsSettings.json", "levels/01-first.json") with a hash of their content.
[[nodiscard]] std::map<std::string, std::string> PinShippedData();

/// Reads the captured files that exist in `folder`; the error names a file that cannot be read.
[[nodiscard]] bool CaptureDataFolder(const std::filesystem::path& folder, std::vector<platform::replay::CapturedFile>& out,
                                     std::string* error);

/// A replay's start: the recording, read and checked against this build, and the scratch data
/// folder it plays in (the player's own folder is never opened).
class ReplaySource {
 public:
  /// Reads and checks `o.replay`. On a fault or a refusal prints why on standard error, sets
  /// `exitCode` and returns null.
  static std::unique_ptr<ReplaySource> Open(const AppOptions& o, int& exitCode);
  ~ReplaySource();
  ReplaySource(const ReplaySource&) = delete;
  ReplaySource& operator=(const ReplaySource&) = delete;

  [[nodiscard]] const platform::replay::Recording& recording() const { return recording_; }
  [[nodiscard]] const std::filesystem::path& dataDir() const { return dataDir_; }
  /// The run's options as recorded: seed, build mode, scene, delta, data folder.
  [[nodiscard]] AppOptions RecordedOptions(const AppOptions& o) const;
  [[nodiscard]] bool keepDebugSettings() const;

  /// Prints the recorded and the replayed hash and returns the exit code: 0 when they agree, 3
  /// when they differ.
  int Conclude(const platform::replay::ReplayPlayer& player, uint64_t replayedHash, bool stoppedEarly) const;

 private:
  ReplaySource(std::string path, platform::replay::Recording recording, std::filesystem::path dataDir)
      : path_(std::move(path)), recording_(std::move(recording)), dataDir_(std::move(dataDir)) {}
  std::string path_;
  platform::replay::Recording recording_;
  std::filesystem::path dataDir_;
};

/// `keelhart-replay info FILE`: the recording's build, length, seed and checkpoints.
int PrintRecordingInfo(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace Keelhart::app
