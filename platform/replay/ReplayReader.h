#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/replay/ReplayFormat.h"

namespace platform::replay {

/// A recording read whole and checked: its start, its checkpoints and how it ends. The frames
/// stay in the bytes and are decoded one by one as they play (FrameCursor).
struct Recording {
  ReplayHeader header;
  std::vector<CapturedFile> files;
  std::vector<Checkpoint> checkpoints;  ///< frame 0 carries no state, only the check of the start
  long long frames = 0;
  double seconds = 0;  ///< the recorded frame clock's time over all frames
  /// The end record: the last frame and the final state's hash. None when the run was cut off.
  std::optional<Checkpoint> end;
  /// Why the recording stops early (the bytes after its last whole frame), or empty.
  std::string truncation;
  std::vector<uint8_t> bytes;
  size_t framesOffset = 0;  ///< where the records after the start begin
};

/// Reads a recording from bytes. On a fault returns none and the fault, naming the byte offset
/// (and the frame) at which it lies. A tail cut off mid-record is not a fault: the recording
/// then ends at its last whole frame and says so in `truncation`.
[[nodiscard]] std::optional<Recording> ReadRecording(std::vector<uint8_t> bytes, std::string* error);
/// Reads the file (at most kMaxFileBytes); the error names the file.
[[nodiscard]] std::optional<Recording> ReadRecordingFile(const std::filesystem::path& path, std::string* error);

/// Plays a checked recording's frames in order.
class FrameCursor {
 public:
  explicit FrameCursor(const Recording& recording) : recording_(recording), at_(recording.framesOffset) {}
  /// The next frame, or false after the last one.
  bool Next(ReplayFrame& frame);
  [[nodiscard]] long long frame() const { return frame_; }

 private:
  const Recording& recording_;
  size_t at_;
  long long frame_ = 0;
};

}  // namespace platform::replay
