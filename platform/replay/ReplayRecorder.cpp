/*
 * Captures a run while it plays. Input, clipboard reads, focus and size changes gather in one
 * pending frame, which goes to disk as a single record. BeginFrame fixes the frame's clock steps,
 * the taps and PollEvents add events while the engine works, and EndFrame writes the frame and
 * empties its events. The clocks handed to the engine move by the same rounded steps that are
 * recorded, so both add up to the same time. Beneath this the writer frames each payload, sums a
 * checksum between check records, and treats a descriptor of -1 as the end of writing.
 */
#include "platform/replay/ReplayRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Clipboard.h"
#include "platform/core/Log.h"

namespace platform::replay {

// Magic, version (low byte first), header and files go out as one buffer, so the first check
// covers the file from byte 0. Returns null when the file cannot be opened or this start cannot be
// written whole; in the latter case the partial file stays on disk.
std::unique_ptr<ReplayWriter> ReplayWriter::Create(const std::filesystem::path& path, const ReplayHeader& header,
                                                   const std::vector<CapturedFile>& files, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot write the recording " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // The writer owns the descriptor from here, so the early return below closes it through the
  // destructor.
  std::unique_ptr<ReplayWriter> w(new ReplayWriter(fd, path));
  std::vector<uint8_t> start(std::begin(kMagic), std::end(kMagic));
  start.push_back(static_cast<uint8_t>(kFormatVersion & 0xff));
  start.push_back(static_cast<uint8_t>(kFormatVersion >> 8));
  detail::PutRecord(start, RecordType::Header, detail::EncodeHeader(header));
  for (const CapturedFile& f : files) detail::PutRecord(start, RecordType::File, detail::EncodeFile(f));
  w->Append(start);
  // The start's check: a replay refuses a damaged save or header before it plays a frame.
  w->WriteCheck(RecordType::Checkpoint, 0, 0);
  if (w->failed()) {
    if (error) *error = "cannot write the recording " + path.string();
    return nullptr;
  }
  return w;
}

ReplayWriter::~ReplayWriter() {
  if (fd_ >= 0) ::close(fd_);
}

// One write may take only part of the buffer, so the loop goes on from `done`: of 100 bytes, 60
// may go first and 40 next. `written_` grows only once the whole buffer is out.
void ReplayWriter::Append(const std::vector<uint8_t>& bytes) {
  if (fd_ < 0) return;
  crc_.process_bytes(bytes.data(), bytes.size());
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Log::Error("The recording " + path_.string() + " stops here: cannot write (" + std::strerror(errno) + ")");
      ::close(fd_);
      // Later calls return at the top because of this, and the destructor does not close the
      // descriptor a second time.
      fd_ = -1;
      return;
    }
    done += static_cast<size_t>(n);
  }
  written_ += bytes.size();
}

void ReplayWriter::WriteFrame(const ReplayFrame& frame) {
  payload_.clear();
  detail::EncodeFrame(payload_, frame);
  // An oversized frame ends the recording instead of being skipped, because a gap would shift the
  // number of every frame after it.
  if (payload_.size() > kMaxFrameBytes) {
    Log::Error("The recording " + path_.string() + " stops here: one frame's input is larger than a recording holds");
    ::close(fd_);
    fd_ = -1;
    return;
  }
  record_.clear();
  detail::PutRecord(record_, RecordType::Frame, payload_);
  Append(record_);
}

void ReplayWriter::WriteCheck(RecordType type, long long frame, uint64_t stateHash) {
  // The checksum covers every byte since the previous check, up to this record.
  const uint32_t crc = crc_.checksum();
  payload_.clear();
  detail::PutVarint(payload_, static_cast<uint64_t>(frame));
  detail::PutU64(payload_, stateHash);
  detail::PutU32(payload_, crc);
  record_.clear();
  detail::PutRecord(record_, type, payload_);
  Append(record_);
  // Append has just fed this check's own bytes into the checksum. The reset drops them, so the
  // next span starts with the record that follows.
  crc_.reset();
}

void ReplayWriter::WriteCheckpoint(long long frame, uint64_t stateHash) { WriteCheck(RecordType::Checkpoint, frame, stateHash); }
void ReplayWriter::WriteEnd(long long frame, uint64_t stateHash) { WriteCheck(RecordType::End, frame, stateHash); }

namespace {
/// Milliseconds since the Unix epoch, rounded down also before it.
int64_t UtcMs(const IUtcClock* clock) {
  const int64_t ticks = clock ? clock->UtcNowTicks() : SystemUtcClock().UtcNowTicks();
  const int64_t sinceEpoch = ticks - kUnixEpochTicks;
  // Division truncates toward zero, so a negative remainder takes one more off: -1 tick gives 0 -
  // 1 = -1 ms, while -10'000 ticks give exactly -1.
  return sinceEpoch / 10'000 - (sinceEpoch % 10'000 < 0 ? 1 : 0);
}
}  // namespace

// The writer encodes the header as soon as it is created, so the screen and the start time must be
// filled in before that.
std::unique_ptr<ReplayRecorder> ReplayRecorder::Create(RecorderDef def, std::string* error) {
  def.header.screen = {Screen::width(), Screen::height()};
  def.header.startUtcMs = UtcMs(def.utcSource);
  auto writer = ReplayWriter::Create(def.path, def.header, def.files, error);
  if (!writer) return nullptr;
  return std::unique_ptr<ReplayRecorder>(new ReplayRecorder(std::move(def), std::move(writer)));
}

ReplayRecorder::ReplayRecorder(RecorderDef def, std::unique_ptr<ReplayWriter> writer)
    : def_(std::move(def)), writer_(std::move(writer)) {
  if (def_.frameSource) origin_ = def_.frameSource->NowSeconds();
  // Starting from the header's value lets the recorded wall clock steps add up from exactly the
  // millisecond the file states.
  utcClock_.ms = def_.header.startUtcMs;
  screen_ = def_.header.screen;
  nextCheckpoint_ = def_.checkpointSeconds;
  // From here the callbacks hold this object's address, until the destructor unsets them.
  Input::SetTap(this);
  // What the game pastes is outside input too.
  Clipboard::SetReadTap([this](const std::optional<std::string>& text) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Clipboard;
    // A missing text and an empty one both leave `text` empty; `down` tells them apart.
    e.down = text.has_value();
    e.text = text ? text->substr(0, kMaxClipboardBytes) : std::string();
    frame_.events.push_back(std::move(e));
  });
}

// Writes no end record: without Finish() the file just stops after its last record. A focus event
// given to ObserveFocus must still exist here.
ReplayRecorder::~ReplayRecorder() {
  Input::SetTap(nullptr);
  Clipboard::SetReadTap(nullptr);
  if (focus_) focus_->Unsubscribe(focusToken_);
}

void ReplayRecorder::ObserveFocus(Event<bool>& focusChanged) {
  focus_ = &focusChanged;
  focusToken_ = focusChanged.Subscribe([this](bool focused) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Focus;
    e.down = focused;
    frame_.events.push_back(e);
  });
}

void ReplayRecorder::BeginFrame() {
  // Events since the last frame (none, as a rule) go with this one.
  frame_.deltaUs = 0;
  if (!def_.header.fixedDelta && def_.frameSource) {
    const double now = std::round((def_.frameSource->NowSeconds() - origin_) * 1e6);
    // The upper bound stays below 2^53, where a double still holds whole microseconds exactly. A
    // time that is not finite counts as no progress.
    const int64_t us = std::isfinite(now) ? static_cast<int64_t>(std::clamp(now, 0.0, 9e15)) : frameClock_.us;
    // Each step is the total time less what is already recorded, so rounding never adds up: at 60
    // Hz the steps are 16667, 16666, 16667, which make 50000. A clock that runs back gives 0, and
    // time cut off by the upper limit carries over to the next frames.
    frame_.deltaUs = std::clamp<int64_t>(us - frameClock_.us, 0, kMaxFrameDeltaUs);
    frameClock_.us += frame_.deltaUs;
  }
  frame_.utcDeltaMs = std::clamp<int64_t>(UtcMs(def_.utcSource) - utcClock_.ms, -kMaxUtcStepMs, kMaxUtcStepMs);
  utcClock_.ms += frame_.utcDeltaMs;
}

void ReplayRecorder::PollEvents(Engine& engine) {
  if (inner_)
    inner_->PollEvents(engine);
  else
    Input::BeginFrame();
  // Checked after the poll too, so that a resize is recorded even in a frame without input.
  NoteScreenSize();
}

// The comparison uses the raw size but the event a clamped one, so a window of 0 by 0 is recorded
// as 1 by 1.
void ReplayRecorder::NoteScreenSize() {
  const glm::ivec2 now{Screen::width(), Screen::height()};
  if (now == screen_) return;
  screen_ = now;
  ReplayEvent e;
  e.kind = ReplayEvent::Kind::ScreenSize;
  e.x = std::clamp(now.x, 1, kMaxScreenSide);
  e.y = std::clamp(now.y, 1, kMaxScreenSide);
  frame_.events.push_back(e);
}

void ReplayRecorder::OnInput(InputEvent& in) {
  using K = ReplayEvent::Kind;
  // A new size has to come before the input that was made under it.
  NoteScreenSize();
  ReplayEvent e;
  auto position = [&] { e.position = in.position; };
  e.id = std::clamp(in.id, -1, 31);
  switch (in.kind) {
    case InputEvent::Kind::TouchDown: e.kind = K::TouchDown; position(); break;
    case InputEvent::Kind::TouchMove: e.kind = K::TouchMove; position(); break;
    case InputEvent::Kind::TouchUp: e.kind = K::TouchUp; position(); break;
    case InputEvent::Kind::TouchCancel: e.kind = K::TouchCancel; break;
    case InputEvent::Kind::MouseMove: e.kind = K::MouseMove; position(); break;
    case InputEvent::Kind::MouseButton:
      e.kind = K::MouseButton;
      e.id = std::clamp(in.id, -1, 7);
      e.down = in.down;
      break;
    case InputEvent::Kind::MouseWheel: {
      e.kind = K::MouseWheel;
      auto step = [](float v) { return static_cast<int32_t>(std::clamp(std::round(v), -1e6f, 1e6f)); };
      e.x = step(in.position.x);
      e.y = step(in.position.y);
      // The live event takes the rounded step as well, so the run goes on with what was recorded:
      // 1.6 becomes 2 in both.
      in.position = {static_cast<float>(e.x), static_cast<float>(e.y)};
      break;
    }
    case InputEvent::Kind::MouseLeave: e.kind = K::MouseLeave; break;
    case InputEvent::Kind::KeyDown: e.kind = K::KeyDown; e.key = static_cast<int32_t>(in.key); break;
    case InputEvent::Kind::KeyUp: e.kind = K::KeyUp; e.key = static_cast<int32_t>(in.key); break;
    // Long text becomes several events of at most kMaxTextBytes each, and empty text none. The
    // pieces are pushed here, hence the return past the shared push below.
    case InputEvent::Kind::Text:
      // Pieces append to the same text.
      for (size_t at = 0; at < in.text.size(); at += kMaxTextBytes) {
        ReplayEvent piece;
        piece.kind = K::Text;
        piece.text = std::string(in.text.substr(at, kMaxTextBytes));
        frame_.events.push_back(std::move(piece));
      }
      return;
  }
  frame_.events.push_back(std::move(e));
}

void ReplayRecorder::EndFrame() {
  if (finished_) return;
  // Counted before writing, so a checkpoint numbered N holds the state after N frames.
  ++frames_;
  writer_->WriteFrame(frame_);
  elapsed_ += def_.header.fixedDelta ? *def_.header.fixedDelta : static_cast<double>(frame_.deltaUs) / 1e6;
  if (elapsed_ >= nextCheckpoint_) {
    writer_->WriteCheckpoint(frames_, def_.stateHash ? def_.stateHash() : 0);
    // Set from the present time, not from the missed mark: with a one second interval, a frame
    // that ends at 3.5 s writes one checkpoint and the next is due at 4.5 s.
    nextCheckpoint_ = elapsed_ + def_.checkpointSeconds;
  }
  frame_.events.clear();
}

// The old file gets its end record before the new one is opened. The clocks and `elapsed_` run on
// across files; only the frame count restarts.
bool ReplayRecorder::Roll(const std::filesystem::path& path, ReplayHeader header, const std::vector<CapturedFile>& files,
                          std::string* error) {
  if (finished_) return false;
  writer_->WriteEnd(frames_, def_.stateHash ? def_.stateHash() : 0);
  header.screen = screen_;
  // Taken from the held clock, not the source, because the next frame's step is measured from it.
  header.startUtcMs = utcClock_.ms;
  header.fixedDelta = def_.header.fixedDelta;
  auto next = ReplayWriter::Create(path, header, files, error);
  if (!next) {
    // The old file already has its end record, so no frame may follow it.
    finished_ = true;
    return false;
  }
  writer_ = std::move(next);
  def_.path = path;
  frames_ = 0;
  nextCheckpoint_ = elapsed_ + def_.checkpointSeconds;
  return true;
}

void ReplayRecorder::Finish(uint64_t stateHash) {
  if (finished_) return;
  // Stops EndFrame and Roll from writing anything after the end record.
  finished_ = true;
  writer_->WriteEnd(frames_, stateHash);
}

}  // namespace platform::replay
