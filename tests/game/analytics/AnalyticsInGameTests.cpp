/*
 * Plays a level to its loss in the headless game and checks which analytics events arrive at a
 * collector, and in what order. Prepare points the settings at the collector before the game runs;
 * the level calls then queue events, and the frames of the game loop send them. The analytics
 * state is static, so it is closed both before and after the test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/analytics/HCAnalyticsManager.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/CorvaneTools/services/analytics/Collector.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using CorvaneTools::services::Analytics;
using CorvaneTools::services::AnalyticsSettings;

/// The game scene headless, its events going to a local collector through the game loop.
class AnalyticsInGameTest : public test_support::HeadlessGameTest {
 protected:
  // Closing drops whatever analytics state is still open, so that the new address is used from the
  // first event.
  void Prepare() override {
    AnalyticsSettings::UseDefaults().collectorUrl = collector.url();
    Analytics::Close();
  }
  // The game goes first, then analytics, and the settings are reloaded last, so the collector's
  // address stays in place while anything could still use it.
  void TearDown() override {
    HeadlessGameTest::TearDown();
    Analytics::Close();
    AnalyticsSettings::Reload();
  }

  // `dir` belongs to the base class, which is constructed before this member.
  analytics_test::Collector collector{dir.path()};
};

TEST_F(AnalyticsInGameTest, APlayedLevelsEventsReachTheCollectorThroughTheFrameLoop) {
  ASSERT_NE(KeelhartRoot::instance, nullptr);
  KeelhartRoot::instance->levels->Play();
  engine->Frame();
  KeelhartRoot::instance->levels->DoLose();
  // Four events are two for the start and two for the loss, one per delivered channel each time.
  ASSERT_TRUE(analytics_test::PumpUntil([&] { engine->Frame(); }, [] { return Analytics::sent() == 4; }));
  EXPECT_EQ(Analytics::queued(), 0u);
  Stop();

  std::vector<std::pair<std::string, std::string>> received;
  // Events may be spread over several request bodies, so they are joined into one list, which
  // keeps their order across requests.
  for (const auto& body : collector.Bodies())
    for (const auto& e : body["events"]) received.emplace_back(e["channel"], e["name"]);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"FB", "Level started"}, {"GA", "progression"}, {"FB", "Level failed"}, {"GA", "progression"}};
  EXPECT_EQ(received, expected) << "the level and ad channel is composed but never delivered";
}

}  // namespace
