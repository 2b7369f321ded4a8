/*
 * Wraps the engine's time scale as the game's pause and speed control, and measures how long the
 * game ran and was away. Pausing keeps no flag of its own: a time scale of exactly 0 is the paused
 * state, so the setters all go through GetSpeedWithPause. The controller keeps its totals in one
 * saved record. On init and on each update it compares the stored UTC stamp with now, hands a long
 * enough gap to the offline receivers, then stamps the record again.
 */
#include "CorvaneTools/ECSGame/GameTime.h"

#include <string>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::ECSGame {
namespace {
const bool g_soft_time_changeReset = platform::ProcessState::RegisterLastingReset("soft time change", [] {
  GameTime::IsChangingSoft = false;
});
}  // namespace

// Without a root the clock stands at 0, while timeSpeed falls back to 1 so that the engine still
// runs at normal speed.
float GameTime::time() { return GameRoot::instance ? GameRoot::instance->time() : 0.0f; }
float GameTime::deltaTime() { return GameRoot::instance ? GameRoot::instance->deltaTime() : 0.0f; }
float GameTime::timeSpeed() { return GameRoot::instance ? GameRoot::instance->timeSpeed() : 1.0f; }
bool GameTime::paused() { return platform::Time::timeScale() == 0.0f; }

float GameTime::GetSpeedWithPause(bool pause) {
  if (pause) return 0;
  return (developerSpeed ? developerSpeed() : 1.0f) * timeSpeed();
}

void GameTime::SetPause(bool pause) {
  // Only logged: the scale is still set below, and a soft change that is still running overwrites
  // it at its next step.
  if (IsChangingSoft)
    platform::Log::Error(std::string("pause set to ") + (pause ? "True" : "False") + " while pause was changing soft");
  platform::Time::SetTimeScale(GetSpeedWithPause(pause));
}

void GameTime::UpdateEngineTimeSpeed() { platform::Time::SetTimeScale(GetSpeedWithPause(paused())); }

platform::Routine GameTime::SetPauseSoft(bool pause, float duration) {
  const float start = platform::Time::timeScale();
  const float end = GetSpeedWithPause(pause);
  // Leaves before the flag is raised, so a change to the speed already in force never counts as
  // soft.
  if (start == end) co_return;
  IsChangingSoft = true;
  // Cleared however the routine ends: one stopped half-way (its engine gone) must not leave every
  // later SetPause reporting a soft change that no longer runs.
  struct SoftChange {
    ~SoftChange() { IsChangingSoft = false; }
  } change;
  float elapsed = 0;
  // A duration of 0 or less skips the loop, and with it the division, and goes straight to the end
  // value.
  while (elapsed < duration) {
    float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    // Smoothstep: at t = 0.25 the factor is 0.0625 * 2.5 = 0.15625, so a pause from speed 1 stands
    // at about 0.84.
    platform::Time::SetTimeScale(start + (end - start) * (t * t * (3 - 2 * t)));
    // Unscaled time, because the scaled delta shrinks towards 0 during a pause and the loop would
    // stall.
    elapsed += platform::Time::unscaledDeltaTime();
    co_await platform::WaitForEndOfFrame{};
  }
  // The loop ends without a step at t = 1, and paused() needs exactly 0, so the end value is set
  // outright.
  platform::Time::SetTimeScale(end);
}

float GameTimeController::totalOnlineTime() const { return ECSUtils::GetComponentData<GameTimeData>(e()).totalOnlineTime; }
float GameTimeController::totalOfflineTime() const {
  return ECSUtils::GetComponentData<GameTimeData>(e()).totalOfflineTime;
}

float GameTimeController::OfflineSeconds(int64_t now, int64_t lastOnline, float dt) {
  // A last update in the future (a clock set back, or a stored value from anywhere) is no time away.
  if (lastOnline > now) return 0;
  int64_t ticks = 0;
  // Saturates where a stored timestamp far in the past would overflow the difference.
  if (__builtin_sub_overflow(now, lastOnline, &ticks)) ticks = INT64_MAX;
  // The loop's delta is already in the online total. 50,000,000 ticks with dt 0.02 give 4.98
  // seconds.
  return static_cast<float>(ticks) / 10000000.0f - dt;
}

void GameTimeController::InitDefault() { ECSUtils::CreateEntity(GameTimeData{-1, 0, 0}); }

void GameTimeController::UpdateTime(bool initing) {
  const platform::ecs::Entity entity = e();
  GameTimeData data = ECSUtils::GetComponentData<GameTimeData>(entity);
  const float dt = GameTime::deltaTime();
  data.totalOnlineTime += dt;
  totalTime_ = data.totalOnlineTime + data.totalOfflineTime;
  const int64_t now = platform::Engine::Current().UtcNowTicks();
  if (data.lastOnlineTimestamp == -1) {
    ApplyOfflineTimePrivate(0, OfflineType::FirstLaunch);
  } else {
    const float gap = OfflineSeconds(now, data.lastOnlineTimestamp, dt);
    // Short gaps between updates are dropped as ordinary frame time; on init the minimum does not
    // apply.
    if (gap > minOfflineSeconds() || initing) {
      data.totalOfflineTime += gap;
      ApplyOfflineTimePrivate(gap, initing ? OfflineType::AppClosed : OfflineType::AppOutOfFocus);
    }
  }
  data.lastOnlineTimestamp = now;
  // The local copy is written back only here, so receivers called above still read the previous
  // totals, and a change they made to this record would be lost.
  ECSUtils::SetComponentData(entity, data);
}

void GameTimeController::ApplyOfflineTimePrivate(float seconds, OfflineType type) {
  GameRoot* r = root();
  if (!r) return;
  for (Controller* c : r->controllers())
    if (auto* receiver = dynamic_cast<IOfflineTimeReceiver*>(c)) receiver->ApplyOfflineTime(seconds, type);
}

}  // namespace CorvaneTools::ECSGame
