#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/replay/ReplayRecorder.h"

namespace platform::replay {

struct RingDef {
  /// Where the segments live; segments of an earlier run found there are removed.
  std::filesystem::path folder;
  double segmentSeconds = 60;
  /// Segments kept once the ring has outgrown maxBytes, the one being written included.
  int keepSegments = 6;
  /// While every segment since the run's start takes at most this much, all are kept, so that the
  /// joined recording starts where the run started and replays to the run's own hashes.
  uint64_t maxBytes = 8u << 20;
  /// The recorder of the first segment (its path is the ring's own); its files are the run's start.
  RecorderDef recorder;
  /// The files a later segment starts from, read when it begins.
  std::function<std::vector<CapturedFile>()> snapshot;
};

/// Records a run into a bounded ring of segments on disk: each segment a whole recording of
/// `segmentSeconds` that starts from a snapshot (the data folder's files at its start). Compose()
/// joins the kept segments into one recording. A snapshot holds the save, not the live scene (the
/// boats mid-river, the windows, the clocks, the random draws), so only a recording from the run's
/// own start is sure to replay the run: every segment is kept until they pass `maxBytes`, then
/// only the last `keepSegments`, and the joined recording starts from a save.
///
/// Per frame: recorder().BeginFrame() before Engine::Frame(), EndFrame() after it.
class ReplayRing {
 public:
  static std::unique_ptr<ReplayRing> Create(RingDef def, std::string* error);

  [[nodiscard]] ReplayRecorder& recorder() { return *recorder_; }
  /// Ends the frame, then rolls to a new segment when this one is full and runs what waits for
  /// the end of a frame (ComposeAfterFrame).
  void EndFrame();
  void Finish(uint64_t stateHash) { recorder_->Finish(stateHash); }

  /// The kept segments, oldest first.
  [[nodiscard]] const std::vector<std::filesystem::path>& segments() const { return segments_; }
  [[nodiscard]] uint64_t diskBytes() const;
  /// The kept segments still begin at the run's start.
  [[nodiscard]] bool fromRunStart() const { return fromRunStart_; }

  /// Writes the kept segments, up to the last ended frame, to `out` as one recording: the oldest
  /// segment's start, every frame since and their checkpoints, and an end with the state's hash.
  bool Compose(const std::filesystem::path& out, std::string* error) const;
  /// Composes at the end of the current frame (so that its end hash is the frame's) and hands
  /// the result on: true, or false with the error.
  void ComposeAfterFrame(std::filesystem::path out, std::function<void(bool, const std::string&)> done);

 private:
  ReplayRing(RingDef def, std::unique_ptr<ReplayRecorder> recorder, std::filesystem::path first);
  [[nodiscard]] std::filesystem::path SegmentPath(long long index) const;

  RingDef def_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::vector<std::filesystem::path> segments_;
  long long index_ = 0;
  double segmentStart_ = 0;
  bool fromRunStart_ = true;
  std::vector<std::pair<std::filesystem::path, std::function<void(bool, const std::string&)>>> pending_;
};

}  // namespace platform::replay
