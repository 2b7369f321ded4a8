#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EngineHooks.h"
#include "platform/replay/ReplayReader.h"

namespace platform::replay {

/// Plays a recording into the engine instead of the live clock and input: the engine's input
/// backend and its clocks. Per frame: BeginFrame() (false after the last recorded frame) before
/// Engine::Frame(), EndFrame() after it, which checks the recorded checkpoint of that frame.
class ReplayPlayer final : public IInputBackend {
 public:
  /// Also gives the game the recorded clipboard texts, until destroyed.
  ReplayPlayer(const Recording& recording, std::function<uint64_t()> stateHash);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// The engine's frame clock, or null with a fixed delta.
  [[nodiscard]] IFrameClock* frameClock() { return recording_.header.fixedDelta ? nullptr : &frameClock_; }
  [[nodiscard]] IUtcClock& utcClock() { return utcClock_; }
  /// The window's own events (its close button); their input does not reach the game.
  void SetInner(IInputBackend* inner) { inner_ = inner; }
  /// On: the screen takes the recorded sizes, from the start's on (headless). Off, the default:
  /// the window keeps its own.
  void SetApplyScreenSize(bool apply);

  bool BeginFrame();
  void PollEvents(Engine& engine) override;
  void EndFrame();

  [[nodiscard]] long long frame() const { return cursor_.frame(); }
  /// The recorded time up to the current frame, for pacing a replay that is watched.
  [[nodiscard]] double seconds() const { return seconds_; }
  /// The first checkpoint whose hash the replay does not reproduce, if any.
  [[nodiscard]] const std::optional<Checkpoint>& firstParting() const { return parting_; }
  /// The replayed hash at that checkpoint.
  [[nodiscard]] uint64_t partingHash() const { return partingHash_; }
  /// The last checkpoint frame that agreed (0: none yet).
  [[nodiscard]] long long lastAgreeing() const { return agreed_; }
  [[nodiscard]] int checkpointsChecked() const { return checked_; }

 private:
  class StepFrameClock final : public IFrameClock {
   public:
    [[nodiscard]] double NowSeconds() const override { return static_cast<double>(us) / 1e6; }
    int64_t us = 0;
  };
  class StepUtcClock final : public IUtcClock {
   public:
    [[nodiscard]] int64_t UtcNowTicks() const override { return kUnixEpochTicks + ms * 10'000; }
    int64_t ms = 0;
  };

  const Recording& recording_;
  std::function<uint64_t()> stateHash_;
  FrameCursor cursor_;
  ReplayFrame frame_;
  IInputBackend* inner_ = nullptr;
  bool applyScreen_ = false;
  glm::ivec2 recordedScreen_{1};
  std::vector<std::optional<std::string>> pastes_;
  size_t nextPaste_ = 0;  ///< the size the recorded positions are in
  StepFrameClock frameClock_;
  StepUtcClock utcClock_;
  double seconds_ = 0;
  size_t nextCheckpoint_ = 0;
  std::optional<Checkpoint> parting_;
  uint64_t partingHash_ = 0;
  long long agreed_ = 0;
  int checked_ = 0;
};

}  // namespace platform::replay
