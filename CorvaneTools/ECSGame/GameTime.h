#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/ECSGame/Controller.h"
#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "platform/core/Routine.h"

namespace CorvaneTools::ECSGame {

/// The class-wide game clock: reads the root's time and pauses or speeds the game through the
/// engine's time scale, hard or eased over real time.
class GameTime {
 public:
  static inline bool IsChangingSoft = false;
  /// The developers' speed multiplier; the developer tools fill it in (1 without them). A plain
  /// function pointer, so that it is set before any static initialiser could read it.
  static inline float (*developerSpeed)() = nullptr;

  [[nodiscard]] static float time();
  [[nodiscard]] static float deltaTime();
  [[nodiscard]] static float timeSpeed();
  /// True when the engine's time scale is exactly 0.
  [[nodiscard]] static bool paused();

  /// 0 when paused; otherwise the developers' speed times the root's speed.
  [[nodiscard]] static float GetSpeedWithPause(bool pause);
  static void SetPause(bool pause);
  static void Pause() { SetPause(true); }
  static void Unpause() { SetPause(false); }
  /// Re-applies the speed, keeping the current paused state.
  static void UpdateEngineTimeSpeed();

  /// Eases the time scale to the paused or running speed over `duration` real seconds.
  static platform::Routine SetPauseSoft(bool pause, float duration);
  static platform::Routine PauseSoft(float duration) { return SetPauseSoft(true, duration); }
  static platform::Routine UnpauseSoft(float duration) { return SetPauseSoft(false, duration); }
};

/// Saved online and offline time of the game.
struct GameTimeData {
  /// UTC of the controller's latest update in ticks of 100 ns since year 1; -1 means never.
  int64_t lastOnlineTimestamp = 0;
  float totalOnlineTime = 0;
  float totalOfflineTime = 0;
};
BOOST_DESCRIBE_STRUCT(GameTimeData, (), (lastOnlineTimestamp, totalOnlineTime, totalOfflineTime))

enum class OfflineType { AppOutOfFocus = 0, AppClosed = 1, FirstLaunch = 2 };
BOOST_DESCRIBE_ENUM(OfflineType, AppOutOfFocus, AppClosed, FirstLaunch)

class IOfflineTimeReceiver {
 public:
  virtual ~IOfflineTimeReceiver() = default;
  virtual void ApplyOfflineTime(float seconds, OfflineType type) = 0;
};

/// Measures online time and the time spent away, and hands every offline interval to the
/// controllers that receive it.
class GameTimeController : public Controller, public IOfflineTimeReceiver {
 public:
  [[nodiscard]] float totalTime() const { return totalTime_; }
  [[nodiscard]] float totalOnlineTime() const;
  [[nodiscard]] float totalOfflineTime() const;
  [[nodiscard]] virtual float minOfflineSeconds() const { return 1; }

  void InitDefault() override;
  void OnInited() override { UpdateTime(true); }
  /// Seconds away between two UTC tick stamps, less the loop's own delta: 0 when lastOnline is
  /// later than now, saturated where the difference does not fit.
  [[nodiscard]] static float OfflineSeconds(int64_t now, int64_t lastOnline, float dt);
  void OnUpdate() override { UpdateTime(false); }

 protected:
  void ApplyOfflineTimePrivate(float seconds, OfflineType type);
  [[nodiscard]] static platform::ecs::Entity e() { return ECSUtils::GetSingleEntity<GameTimeData>(false); }

 private:
  void UpdateTime(bool initing);
  float totalTime_ = 0;
};

/// Advances every process component T in game time and, for those that tick offline, in offline time.
template <IDurableProcess T>
class AbstractDurableProcessSystem : public Controller, public IOfflineTimeReceiver {
 public:
  void OnUpdate() override { Update(deltaTime(), false); }
  void ApplyOfflineTime(float seconds, OfflineType type) override {
    if (type != OfflineType::FirstLaunch) Update(seconds, true);
  }
  void Update(float dt, bool offline) {
    manager().template ForEach<T>([&](platform::ecs::Entity entity, T& p) {
      if ((offline && !p.ticksOffline) || p.paused || p.finished()) return;
      DurableProcessUtils::Tick(p, dt);
      if (p.finished()) finishedNow_.push_back({entity, p});
    });
    // Called after the iteration so that a handler may change the store.
    auto finished = std::move(finishedNow_);
    finishedNow_.clear();
    for (auto& [entity, p] : finished) OnFinished(entity, p);
  }
  using Controller::Update;

 protected:
  /// Called once when the process of `e` reaches its end.
  virtual void OnFinished(platform::ecs::Entity /*e*/, T /*p*/) {}

 private:
  std::vector<std::pair<platform::ecs::Entity, T>> finishedNow_;
};

class DurableProcessSystem : public AbstractDurableProcessSystem<DurableProcess> {};

}  // namespace CorvaneTools::ECSGame
