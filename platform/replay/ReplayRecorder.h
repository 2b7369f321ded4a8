#pragma once
#include <boost/crc.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EngineHooks.h"
#include "platform/core/Event.h"
#include "platform/replay/ReplayFormat.h"
#include "platform/ui/Input.h"

namespace platform::replay {

/// Appends a recording to its file: one write per frame, so that a crash keeps every frame
/// before it. A failed write is logged once and ends the recording; the run goes on.
class ReplayWriter {
 public:
  static std::unique_ptr<ReplayWriter> Create(const std::filesystem::path& path, const ReplayHeader& header,
                                              const std::vector<CapturedFile>& files, std::string* error);
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  void WriteFrame(const ReplayFrame& frame);
  void WriteCheckpoint(long long frame, uint64_t stateHash);
  void WriteEnd(long long frame, uint64_t stateHash);
  [[nodiscard]] bool failed() const { return fd_ < 0; }
  [[nodiscard]] uint64_t bytesWritten() const { return written_; }

 private:
  ReplayWriter(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  void Append(const std::vector<uint8_t>& bytes);
  void WriteCheck(RecordType type, long long frame, uint64_t stateHash);
  int fd_;
  std::filesystem::path path_;
  boost::crc_32_type crc_;
  std::vector<uint8_t> record_, payload_;
  uint64_t written_ = 0;
};

struct RecorderDef {
  std::filesystem::path path;
  /// Build, seed, fixed delta, options and pins; the start's wall clock and screen are filled in.
  ReplayHeader header;
  std::vector<CapturedFile> files;
  /// The live frame clock of a run without a fixed delta.
  IFrameClock* frameSource = nullptr;
  IUtcClock* utcSource = nullptr;  ///< null: the system clock
  std::function<uint64_t()> stateHash;
  double checkpointSeconds = 1.0;
};

/// Records a run: the engine's input backend (around the live one) and its clocks. The clocks
/// hold still within a frame and move in whole microseconds (the wall clock in milliseconds), so
/// that the run that is recorded is exactly the run its replay plays; input is kept exactly.
///
/// Per frame: BeginFrame() before Engine::Frame(), EndFrame() after it; Finish() at the end.
class ReplayRecorder final : public IInputBackend, private IInputTap {
 public:
  static std::unique_ptr<ReplayRecorder> Create(RecorderDef def, std::string* error);
  ~ReplayRecorder() override;

  /// The engine's frame clock, or null with a fixed delta (the engine keeps its own).
  [[nodiscard]] IFrameClock* frameClock() { return def_.header.fixedDelta ? nullptr : &frameClock_; }
  [[nodiscard]] IUtcClock& utcClock() { return utcClock_; }
  /// The live input: its events are recorded as they reach Input. Null: none (headless).
  void SetInner(IInputBackend* inner) { inner_ = inner; }
  /// Records the window's focus changes (they pause the game).
  void ObserveFocus(Event<bool>& focusChanged);

  void BeginFrame();
  void PollEvents(Engine& engine) override;
  void EndFrame();
  /// Writes the end record with the final state's hash.
  void Finish(uint64_t stateHash);
  /// Between frames: ends the current file with the state's hash and goes on in a new one whose
  /// start is `header` (build, seed, options, pins; the wall clock and screen are filled in) and
  /// `files`, with frames counted from 0. When the new file cannot be written the recording stops
  /// (false, `error` says why); the run goes on.
  bool Roll(const std::filesystem::path& path, ReplayHeader header, const std::vector<CapturedFile>& files,
            std::string* error);
  /// The recorded frame clock's time since the start of the run.
  [[nodiscard]] double elapsedSeconds() const { return elapsed_; }
  [[nodiscard]] const RecorderDef& def() const { return def_; }

  [[nodiscard]] long long frames() const { return frames_; }
  [[nodiscard]] uint64_t bytesWritten() const { return writer_->bytesWritten(); }

 private:
  class LatchedFrameClock final : public IFrameClock {
   public:
    [[nodiscard]] double NowSeconds() const override { return static_cast<double>(us) / 1e6; }
    int64_t us = 0;
  };
  class LatchedUtcClock final : public IUtcClock {
   public:
    [[nodiscard]] int64_t UtcNowTicks() const override { return kUnixEpochTicks + ms * 10'000; }
    int64_t ms = 0;
  };
  ReplayRecorder(RecorderDef def, std::unique_ptr<ReplayWriter> writer);
  void OnInput(InputEvent& event) override;
  void NoteScreenSize();

  RecorderDef def_;
  std::unique_ptr<ReplayWriter> writer_;
  IInputBackend* inner_ = nullptr;
  Event<bool>* focus_ = nullptr;
  Event<bool>::Token focusToken_ = 0;
  LatchedFrameClock frameClock_;
  LatchedUtcClock utcClock_;
  double origin_ = 0;
  glm::ivec2 screen_{0};
  ReplayFrame frame_;
  long long frames_ = 0;
  double elapsed_ = 0, nextCheckpoint_ = 0;
  bool finished_ = false;
};

}  // namespace platform::replay
