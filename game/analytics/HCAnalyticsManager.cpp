/*
 * Turns level, ad, skin and rating moments into named events with parameters and hands them to
 * Analytics. A level's start and end each go out on three channels, FB first, then AM, then GA,
 * while ads and ratings use AM alone. Two kinds of state link the calls: the start time and the
 * watched flag live in static fields for the run, and the level and continue counts live in
 * PlayerPrefs. A finish therefore relies on the start before it, which set the time and raised the
 * count it reports.
 */
#include "game/analytics/HCAnalyticsManager.h"

#include <boost/describe/enum_to_string.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "platform/core/Application.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/ProcessState.h"

namespace Keelhart {
namespace {
// The initializer does the registering, so no caller has to. The reset covers the two static
// fields only; the counters in PlayerPrefs keep their values.
const bool g_level_analytics_runReset = platform::ProcessState::RegisterLastingReset("level analytics run", [] {
  HCAnalyticsManager::ResetRunState();
});
}  // namespace
namespace {

using CorvaneTools::services::Analytics;
using CorvaneTools::services::AnalyticsParameter;

// The enumerator's own name is the PlayerPrefs key, so renaming one in the header would leave the
// stored count behind and start again from 0.
std::string CounterKey(CountersType type) { return boost::describe::enum_to_string(type, "level_count"); }
std::string AdTypeName(HCAnalyticsManager::AdType type) { return boost::describe::enum_to_string(type, "RewardedVideo"); }

// Gives the three ad events the same four keys. The connection is sampled at each call, so a press
// and its finish can report different values.
HCAnalyticsManager::Parameters AdParameters(HCAnalyticsManager::AdType type, const std::string& placement,
                                            const std::string& result) {
  return {{"ad_type", AdTypeName(type)},
          {"placement", placement},
          {"result", result},
          {"connection", HCAnalyticsManager::internet()}};
}

}  // namespace

void HCAnalyticsManager::LevelStart(const std::string& levelNumber) {
  SendFB("Level started", {{"level number", levelNumber}});
  // Must come before LevelStartAM, which reads the counter back: with nothing stored, the first
  // start saves 1 and reports level_count 1.
  IncAndSaveCounters(CountersType::level_count);
  LevelStartAM(levelNumber);
  SendGAProgression(GAProgressionStatus::Start, levelNumber);
}

void HCAnalyticsManager::LevelFinish(const std::string& levelNumber) {
  SendFB("Level finished", {{"level number", levelNumber}});
  LevelFinishAM(EndGameType::win, levelNumber);
  SendGAProgression(GAProgressionStatus::Complete, levelNumber);
}

void HCAnalyticsManager::LevelFailed(const std::string& levelNumber) {
  SendFB("Level failed", {{"level number", levelNumber}});
  // A loss shares the "level_finish" event with a win; only its "result" value tells them apart.
  LevelFinishAM(EndGameType::lose, levelNumber);
  SendGAProgression(GAProgressionStatus::Fail, levelNumber);
}

void HCAnalyticsManager::SkinBought(const std::string& ind) { SendFB("Skin bought", {{"skin index", ind}}); }

void HCAnalyticsManager::LevelStartAM(const std::string& levelNumber) {
  SendAM("level_start", {{"level_count", static_cast<int32_t>(LoadCounters(CountersType::level_count))},
                         {"level_name", levelNumber},
                         {"level_random", int32_t{1}}});
  levelStartTime = CorvaneTools::ECSGame::GameTime::time();
}

void HCAnalyticsManager::LevelFinishAM(EndGameType result, const std::string& levelNumber) {
  // Started at 12.5 and finished at 75.9, a level gives 63.4 here and reports 63.
  const float elapsed = CorvaneTools::ECSGame::GameTime::time() - levelStartTime;
  // Whole seconds toward zero; a clock out of the integer range (or not a number) reports 0.
  const int32_t seconds = std::isfinite(elapsed) && std::fabs(elapsed) < 2.0e9f ? static_cast<int32_t>(elapsed) : 0;
  SendAM("level_finish", {{"time", seconds},
                          {"result", std::string(boost::describe::enum_to_string(result, "win"))},
                          {"level_count", static_cast<int32_t>(LoadCounters(CountersType::level_count))},
                          {"continue", static_cast<int32_t>(LoadCounters(CountersType::continue_count))},
                          {"level_name", levelNumber},
                          {"level_random", int32_t{1}},
                          {"progress", int32_t{100}}});
  // Cleared only after the event has carried the count. A loss keeps it, so it lasts until the
  // level is won.
  if (result == EndGameType::win) ResetCounters(CountersType::continue_count);
}

void HCAnalyticsManager::OnAdPressed(AdType type, const std::string& placement, bool available) {
  SendAM("video_ads_available", AdParameters(type, placement, available ? "success" : "not_available"));
  if (available) SendAM("video_ads_started", AdParameters(type, placement, "start"));
  // Rearms OnAdShowingFinished even when no ad was available.
  isWatchedSent = false;
}

void HCAnalyticsManager::OnAdShowingFinished(AdType type, const std::string& placement, const std::string& state) {
  if (isWatchedSent) return;
  SendAM("video_ads_watch", AdParameters(type, placement, state));
  isWatchedSent = true;
}

void HCAnalyticsManager::OnRateUs(int result) {
  SendAM("rate_us", {{"show_reason", std::string("new_version")}, {"rate_result", static_cast<int32_t>(result)}});
}

bool HCAnalyticsManager::internet() {
  return platform::Application::internetReachability() != platform::NetworkReachability::NotReachable;
}

void HCAnalyticsManager::SendFB(const std::string& eventName, const Parameters& parameters) {
  Analytics::Send("FB", eventName, parameters);
}

void HCAnalyticsManager::SendAM(const std::string& eventName, const Parameters& parameters) {
  Analytics::Compose("AM", eventName, parameters);
}

void HCAnalyticsManager::SendGAProgression(GAProgressionStatus status, const std::string& progression) {
  Analytics::Send("GA", "progression",
                  {{"status", std::string(boost::describe::enum_to_string(status, "Start"))}, {"progression", progression}});
}

int HCAnalyticsManager::LoadCounters(CountersType type) { return platform::PlayerPrefs::GetInt(CounterKey(type), 0); }

void HCAnalyticsManager::ResetCounters(CountersType type) { platform::PlayerPrefs::SetInt(CounterKey(type), 0); }

void HCAnalyticsManager::IncAndSaveCounters(CountersType type) {
  // The store is outside input: a counter at the top of its range stays there instead of overflowing.
  const int count = LoadCounters(type);
  platform::PlayerPrefs::SetInt(CounterKey(type), count == std::numeric_limits<int>::max() ? count : count + 1);
}

}  // namespace Keelhart
