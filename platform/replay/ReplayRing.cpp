/*
 * Keeps a run on disk as a row of short recordings and joins them into one on request. EndFrame
 * drives it: the recorder finishes its frame, a full segment rolls over to a new file, old files
 * go once the size limit is passed, and waiting joins run last. Compose works from the segment
 * files themselves, so it sees just the frames already written.
 */
#include "platform/replay/ReplayRing.h"

#include <cstdio>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/replay/ReplayReader.h"

namespace platform::replay {
namespace fs = std::filesystem;

// The index is padded to six digits so that names sort by age: 12 gives segment-000012.khr.
fs::path ReplayRing::SegmentPath(long long index) const {
  char name[32];
  std::snprintf(name, sizeof name, "segment-%06lld.khr", index);
  return def_.folder / name;
}

std::unique_ptr<ReplayRing> ReplayRing::Create(RingDef def, std::string* error) {
  std::error_code ec;
  fs::create_directories(def.folder, ec);
  // A ring is one run's: an earlier run's segments would only take room.
  for (fs::directory_iterator it(def.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("segment-", 0) == 0 && it->path().extension() == ".khr") fs::remove(it->path(), ec);
  }
  // Right after a roll the newest segment holds no frames yet, so at least one full segment has to
  // stay beside it.
  if (def.keepSegments < 2) def.keepSegments = 2;
  // Written as a negation so that NaN also falls back to 60.
  if (!(def.segmentSeconds > 0)) def.segmentSeconds = 60;
  char name[32];
  std::snprintf(name, sizeof name, "segment-%06d.khr", 0);
  const fs::path first = def.folder / name;
  def.recorder.path = first;
  auto recorder = ReplayRecorder::Create(def.recorder, error);
  if (!recorder) return nullptr;
  return std::unique_ptr<ReplayRing>(new ReplayRing(std::move(def), std::move(recorder), first));
}

ReplayRing::ReplayRing(RingDef def, std::unique_ptr<ReplayRecorder> recorder, fs::path first)
    : def_(std::move(def)), recorder_(std::move(recorder)) {
  segments_.push_back(std::move(first));
}

void ReplayRing::EndFrame() {
  recorder_->EndFrame();
  // The recorder's time runs on over all segments, so the segment's own age is the difference.
  if (recorder_->elapsedSeconds() - segmentStart_ >= def_.segmentSeconds) {
    const fs::path next = SegmentPath(++index_);
    std::string error;
    std::vector<CapturedFile> files = def_.snapshot ? def_.snapshot() : std::vector<CapturedFile>{};
    if (recorder_->Roll(next, recorder_->def().header, files, &error)) {
      segmentStart_ = recorder_->elapsedSeconds();
      segments_.push_back(next);
      // Once outgrown, the ring stays at its last segments.
      if (!fromRunStart_ || diskBytes() > def_.maxBytes) {
        // The first trim may drop several files: with 9 segments and 6 to keep, the three oldest
        // go.
        while (segments_.size() > static_cast<size_t>(def_.keepSegments)) {
          std::error_code ec;
          fs::remove(segments_.front(), ec);
          segments_.erase(segments_.begin());
          if (fromRunStart_)
            Log::Warning("The bug report's recording outgrew its room: it keeps the last " +
                         std::to_string(def_.keepSegments) + " segments, which start from a save and may part from the run");
          // Cleared at the first removal, so the warning comes once and later rolls trim by count,
          // whatever the size on disk.
          fromRunStart_ = false;
        }
      }
    } else {
      Log::Error("The bug report's recording stops here: " + error);
    }
  }
  // Taken out first, so that a callback which asks for another join queues it for the next frame
  // and leaves this loop's list alone.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [out, done] : pending) {
    std::string error;
    const bool ok = Compose(out, &error);
    done(ok, error);
  }
}

// A segment whose size cannot be read counts as zero.
uint64_t ReplayRing::diskBytes() const {
  uint64_t total = 0;
  for (const fs::path& p : segments_) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (!ec) total += size;
  }
  return total;
}

// Holds all segments in memory at once, and one unreadable segment fails the whole join. Only the
// first segment's header and files are used.
bool ReplayRing::Compose(const fs::path& out, std::string* error) const {
  std::vector<Recording> parts;
  for (const fs::path& p : segments_) {
    std::optional<Recording> r = ReadRecordingFile(p, error);
    if (!r) return false;
    parts.push_back(std::move(*r));
  }
  auto writer = ReplayWriter::Create(out, parts.front().header, parts.front().files, error);
  if (!writer) return false;
  long long frames = 0;
  ReplayFrame frame;
  for (const Recording& part : parts) {
    FrameCursor cursor(part);
    size_t next = 0;
    while (cursor.Next(frame)) {
      writer->WriteFrame(frame);
      while (next < part.checkpoints.size() && part.checkpoints[next].frame < cursor.frame()) ++next;
      // Checkpoints count frames within their segment, so the frames of earlier ones are added:
      // after a segment of 3600 frames, checkpoint 60 becomes 3660.
      if (next < part.checkpoints.size() && part.checkpoints[next].frame == cursor.frame())
        writer->WriteCheckpoint(frames + cursor.frame(), part.checkpoints[next++].stateHash);
      // Where a segment ended the next one begins: its end hash checks the hand-over.
      else if (&part != &parts.back() && part.end && part.end->frame == cursor.frame())
        writer->WriteCheckpoint(frames + cursor.frame(), part.end->stateHash);
    }
    frames += cursor.frame();
  }
  const auto& hash = recorder_->def().stateHash;
  // This hashes the state as it is now, so it fits the last frame only when called between frames.
  writer->WriteEnd(frames, hash ? hash() : 0);
  // The writer stays failed after its first error, so one look at the end covers every write
  // above.
  if (writer->failed()) {
    if (error) *error = "cannot write " + out.string();
    return false;
  }
  return true;
}

// `done` runs inside a later EndFrame() call, on failure too; if no frame ends any more, it is not
// called.
void ReplayRing::ComposeAfterFrame(fs::path out, std::function<void(bool, const std::string&)> done) {
  pending_.emplace_back(std::move(out), std::move(done));
}

}  // namespace platform::replay
