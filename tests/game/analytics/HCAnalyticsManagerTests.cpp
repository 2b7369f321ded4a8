/*
 * Checks which events the game's analytics calls compose, which of them are queued, and how the
 * counters behind their parameters are stored. A call to HCAnalyticsManager composes events into
 * Analytics, and the tests read them back from its list of recent events. The fixture points the
 * preferences at a temporary directory and installs a delivery that keeps its queue in memory.
 * Both services and the run state are process-wide, so setup resets them before a test and
 * teardown closes the services afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "platform/core/Application.h"
#include "platform/core/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace Keelhart {
namespace {

using CorvaneTools::services::AdType;
using CorvaneTools::services::Analytics;
using CorvaneTools::services::AnalyticsDelivery;
using CorvaneTools::services::AnalyticsDeliveryDef;
using CorvaneTools::services::AnalyticsParameters;
using platform::NetworkReachability;
using platform::PlayerPrefs;

// The parts of a recorded event that the tests compare. Parameters must match in order as well as
// in name and value.
struct Expected {
  std::string channel;
  std::string name;
  AnalyticsParameters parameters;
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch with it, for example FB
// "Level started" (level number=0 ), instead of raw bytes.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.channel << " \"" << e.name << "\" (";
  for (const auto& p : e.parameters)
    *os << p.name << '=' << CorvaneTools::services::AnalyticsValueText(p.value) << ' ';
  *os << ')';
}
// EXPECT_EQ on two vectors of Expected compares their elements with this operator.
bool operator==(const Expected& a, const Expected& b) {
  return a.channel == b.channel && a.name == b.name && a.parameters == b.parameters;
}

class HCAnalyticsManagerTest : public ::testing::Test {
 protected:
  // The path is set before a test touches the preferences, so their first use after the close
  // opens the store in this directory. The run state is reset because it would otherwise carry
  // over from the test before.
  void SetUp() override {
    platform::Application::SetPersistentDataPath(dir.path());
    PlayerPrefs::Close();
    AnalyticsDeliveryDef def;  // a queue in memory, no collector
    def.runId = "test-run";
    Analytics::Install(std::make_unique<AnalyticsDelivery>(def));
    HCAnalyticsManager::ResetRunState();
    // Fixed so that the connection parameter of ad events is true unless a case changes it,
    // whatever network the test machine has.
    platform::Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    Analytics::Close();
    PlayerPrefs::Close();
    platform::Application::SetPersistentDataPath({});
    platform::Application::SetInternetReachability(reachability);
  }
  /// The events composed since `from`.
  static std::vector<Expected> Composed(size_t from = 0) {
    std::vector<Expected> out;
    const auto& recent = Analytics::recent();
    for (size_t i = from; i < recent.size(); ++i) out.push_back({recent[i].channel, recent[i].name, recent[i].parameters});
    return out;
  }

  test_support::TempDir dir{"keelhart-hcanalytics"};
  // Read while the fixture is being built, before SetUp overrides the process-wide value, so that
  // TearDown can restore it.
  NetworkReachability reachability = platform::Application::internetReachability();
};

// The four parameters of an ad event, in the order in which they are composed. Only the event name
// and these values differ between the ad cases below.
AnalyticsParameters Ad(const std::string& type, const std::string& placement, const std::string& result, bool connection) {
  return {{"ad_type", type}, {"placement", placement}, {"result", result}, {"connection", connection}};
}

TEST_F(HCAnalyticsManagerTest, EveryOperationComposesItsEventsWithTheirParametersInOrder) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<Expected> events;
  };
  using S = std::string;
  // Each case names a call and the complete list of events it must compose, so an extra event
  // fails the test as a missing one does. S makes a text value a real string; a bare literal is a
  // pointer, which could convert to bool instead.
  const Case cases[] = {
      {"first level start of a fresh install",
       [] { HCAnalyticsManager::LevelStart("0"); },
       {{"FB", "Level started", {{"level number", S("0")}}},
        {"AM", "level_start", {{"level_count", 1}, {"level_name", S("0")}, {"level_random", 1}}},
        {"GA", "progression", {{"status", S("Start")}, {"progression", S("0")}}}}},
      {"a level won 12.9 s after its start",
       [] {
         // Put straight into the store to show that the finish event reads both counters from
         // there: they come back as level_count 4 and continue 2.
         PlayerPrefs::SetInt("level_count", 4);
         PlayerPrefs::SetInt("continue_count", 2);
         // The elapsed time is 0 - (-12.9) = 12.9 s and is reported as 12: whole seconds, cut off
         // and not rounded to 13.
         HCAnalyticsManager::levelStartTime = -12.9f;  // the game clock reads 0 here
         HCAnalyticsManager::LevelFinish("3");
       },
       {{"FB", "Level finished", {{"level number", S("3")}}},
        {"AM",
         "level_finish",
         {{"time", 12},
          {"result", S("win")},
          {"level_count", 4},
          {"continue", 2},
          {"level_name", S("3")},
          {"level_random", 1},
          {"progress", 100}}},
        {"GA", "progression", {{"status", S("Complete")}, {"progression", S("3")}}}}},
      {"a level lost 12.9 s after its start",
       [] {
         // The same counters and times as for the win, so the two level_finish events differ only
         // in their result.
         PlayerPrefs::SetInt("level_count", 4);
         PlayerPrefs::SetInt("continue_count", 2);
         HCAnalyticsManager::levelStartTime = -12.9f;
         HCAnalyticsManager::LevelFailed("3");
       },
       {{"FB", "Level failed", {{"level number", S("3")}}},
        {"AM",
         "level_finish",
         {{"time", 12},
          {"result", S("lose")},
          {"level_count", 4},
          {"continue", 2},
          {"level_name", S("3")},
          {"level_random", 1},
          {"progress", 100}}},
        {"GA", "progression", {{"status", S("Fail")}, {"progression", S("3")}}}}},
      {"a skin bought", [] { HCAnalyticsManager::SkinBought("5"); }, {{"FB", "Skin bought", {{"skin index", S("5")}}}}},
      {"a rewarded press with an ad",
       [] { HCAnalyticsManager::OnAdPressed(AdType::RewardedVideo, "win_x3", true); },
       {{"AM", "video_ads_available", Ad("RewardedVideo", "win_x3", "success", true)},
        {"AM", "video_ads_started", Ad("RewardedVideo", "win_x3", "start", true)}}},
      {"a rewarded press without an ad or a network",
       [] {
         // With no ad to show, the press composes the availability event alone and no start event.
         // The missing network turns its connection parameter to false.
         platform::Application::SetInternetReachability(NetworkReachability::NotReachable);
         HCAnalyticsManager::OnAdPressed(AdType::RewardedVideo, "continue", false);
       },
       {{"AM", "video_ads_available", Ad("RewardedVideo", "continue", "not_available", false)}}},
      {"two completions after one press",
       [] {
         // One press allows one completion: the first finish composes the watch event, and the
         // second composes nothing because no new press came between them.
         HCAnalyticsManager::OnAdPressed(AdType::RewardedVideo, "continue", true);
         HCAnalyticsManager::OnAdShowingFinished(AdType::RewardedVideo, "continue", "watched");
         HCAnalyticsManager::OnAdShowingFinished(AdType::RewardedVideo, "continue", "watched");
       },
       {{"AM", "video_ads_available", Ad("RewardedVideo", "continue", "success", true)},
        {"AM", "video_ads_started", Ad("RewardedVideo", "continue", "start", true)},
        {"AM", "video_ads_watch", Ad("RewardedVideo", "continue", "watched", true)}}},
      {"an interstitial completion after a watch and before the next press",
       [] {
         // No press comes first here. From the reset run state one completion still goes through,
         // and the second is dropped.
         HCAnalyticsManager::OnAdShowingFinished(AdType::Interstitial, "level_end", "watched");
         HCAnalyticsManager::OnAdShowingFinished(AdType::Interstitial, "level_end", "watched");
       },
       {{"AM", "video_ads_watch", Ad("Interstitial", "level_end", "watched", true)}}},
      {"the rate-us window closed", [] { HCAnalyticsManager::OnRateUs(0); },
       {{"AM", "rate_us", {{"show_reason", S("new_version")}, {"rate_result", 0}}}}},
      {"five stars", [] { HCAnalyticsManager::OnRateUs(5); },
       {{"AM", "rate_us", {{"show_reason", S("new_version")}, {"rate_result", 5}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the fixture for each case, which empties the recent events and the run state. The
    // directory stays the same, so stored counters survive from case to case: the fresh install
    // has to come first, and the later cases that report counters set their own.
    TearDown();
    SetUp();
    c.act();
    EXPECT_EQ(Composed(), c.events);
  }
}

TEST_F(HCAnalyticsManagerTest, OnlyTheAppAndProgressionEventsAreQueuedForDelivery) {
  HCAnalyticsManager::LevelStart("0");
  HCAnalyticsManager::OnAdPressed(AdType::RewardedVideo, "p", true);
  HCAnalyticsManager::OnRateUs(3);
  // The level start composes 3 events, the ad press 2 and the rating 1, which makes 6. Of these
  // only the FB and GA events of the level start enter the queue.
  EXPECT_EQ(Analytics::recent().size(), 6u);
  EXPECT_EQ(Analytics::queued(), 2u) << "\"Level started\" and the progression; the level and ad channel delivers nothing";
}

TEST_F(HCAnalyticsManagerTest, TheCountersLiveInTheKeyValueStore) {
  EXPECT_EQ(HCAnalyticsManager::LoadCounters(CountersType::level_count), 0) << "an absent key reads 0";
  HCAnalyticsManager::LevelStart("0");
  HCAnalyticsManager::LevelStart("0");
  EXPECT_EQ(PlayerPrefs::GetInt("level_count", -1), 2);
  // Two starts leave six events, so this is index 4: the second start's AM event, between its FB
  // event at 3 and its GA event at 5.
  const auto& start = Analytics::recent()[Analytics::recent().size() - 2];  // before its progression event
  EXPECT_EQ(start.name, "level_start");
  // The count is raised before the event is composed, so the second start reports 2 and not 1.
  EXPECT_EQ(start.parameters[0].value, CorvaneTools::services::AnalyticsValue(int32_t{2}));

  PlayerPrefs::SetInt("continue_count", 3);
  HCAnalyticsManager::LevelFailed("0");
  EXPECT_EQ(PlayerPrefs::GetInt("continue_count", -1), 3) << "a loss leaves it";
  HCAnalyticsManager::LevelFinish("0");
  EXPECT_EQ(PlayerPrefs::GetInt("continue_count", -1), 0) << "a win resets it";
  EXPECT_EQ(PlayerPrefs::GetInt("level_count", -1), 2) << "never reset";

  // Survives the run.
  PlayerPrefs::Close();
  // The store was closed just before, so this value has to come from what was saved and not from
  // memory.
  EXPECT_EQ(HCAnalyticsManager::LoadCounters(CountersType::level_count), 2);

  // The store is outside input: a counter at the top does not wrap to a negative count.
  PlayerPrefs::SetInt("level_count", INT_MAX);
  // Adding 1 to INT_MAX would overflow a signed int, which is undefined in C++. The counter stays
  // at its top value instead.
  HCAnalyticsManager::IncAndSaveCounters(CountersType::level_count);
  EXPECT_EQ(PlayerPrefs::GetInt("level_count"), INT_MAX);
  // A value of another type reads as absent.
  PlayerPrefs::SetString("level_count", "many");
  EXPECT_EQ(HCAnalyticsManager::LoadCounters(CountersType::level_count), 0);
}

}  // namespace
}  // namespace Keelhart
