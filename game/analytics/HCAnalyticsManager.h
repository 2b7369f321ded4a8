#pragma once
#include <boost/describe.hpp>
#include <string>

#include "CorvaneTools/services/AdType.h"
#include "CorvaneTools/services/analytics/AnalyticsEvent.h"

namespace Keelhart {

enum class CountersType { level_count = 0, continue_count = 1 };
BOOST_DESCRIBE_ENUM(CountersType, level_count, continue_count)

enum class EndGameType { win = 0, lose = 1 };
BOOST_DESCRIBE_ENUM(EndGameType, win, lose)

/// The status of a progression event.
enum class GAProgressionStatus { Start = 0, Complete = 1, Fail = 2 };
BOOST_DESCRIBE_ENUM(GAProgressionStatus, Start, Complete, Fail)

/// Composes every analytics event of the game and hands it to its channels: Facebook app events
/// ("FB"), progression events ("GA") and the level and ad channel ("AM"), which no service receives.
class HCAnalyticsManager {
 public:
  using AdType = CorvaneTools::services::AdType;
  using Parameters = CorvaneTools::services::AnalyticsParameters;

  HCAnalyticsManager() = delete;

  /// The game clock's time when the last level started.
  static inline float levelStartTime = 0;
  /// A "video_ads_watch" event was composed since the last ad press.
  static inline bool isWatchedSent = false;

  /// A level started; `levelNumber` is the decimal location index.
  static void LevelStart(const std::string& levelNumber);
  /// A level was won.
  static void LevelFinish(const std::string& levelNumber);
  /// A level was lost.
  static void LevelFailed(const std::string& levelNumber);
  static void SkinBought(const std::string& ind);
  /// A watch-ad button was pressed; `available` tells whether an ad could be shown.
  static void OnAdPressed(AdType type, const std::string& placement, bool available);
  /// An ad finished showing with `state` ("watched"); at most one event follows each press.
  static void OnAdShowingFinished(AdType type, const std::string& placement, const std::string& state);
  /// The rate-us answer: 1 to 5 stars, 0 when closed.
  static void OnRateUs(int result);

  /// Whether the platform reports any network reachability.
  [[nodiscard]] static bool internet();

  static void SendFB(const std::string& eventName, const Parameters& parameters);
  /// Composes the event for the level and ad channel, which delivers nothing.
  static void SendAM(const std::string& eventName, const Parameters& parameters);
  static void SendGAProgression(GAProgressionStatus status, const std::string& progression);

  [[nodiscard]] static int LoadCounters(CountersType type);
  static void ResetCounters(CountersType type);
  static void IncAndSaveCounters(CountersType type);

  static void LevelStartAM(const std::string& levelNumber);
  static void LevelFinishAM(EndGameType result, const std::string& levelNumber);

  /// The run's starting state (0 and false), for a new run in tests.
  static void ResetRunState() {
    levelStartTime = 0;
    isWatchedSent = false;
  }
};

}  // namespace Keelhart
