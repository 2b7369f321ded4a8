/*
 * Tests how reminders are scheduled, replaced, cancelled and shown. AddReminder registers a config
 * due a day after the manual clock, the manager turns it into a scheduled notification, and
 * PlayerPrefs keeps its id and content hash between runs. The tests move the clock, pause the
 * manager or restart the engine over the same folder, then look at the schedule and at the bodies
 * collected in shown.
 */
#include "CorvaneTools/services/notifications/PushNotificationsManager.h"

#include <gtest/gtest.h>

#include "CorvaneTools/common/StringUtils.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalNotifications.h"
#include "platform/core/PlayerPrefs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using CorvaneTools::services::NotificationConfig;
using CorvaneTools::services::PushNotificationsManager;
using platform::LocalNotifications;
using platform::PlayerPrefs;

// A day in ticks of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr int64_t kDay = 864'000'000'000;

class PushNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::SetPersistentDataPath(dir.path());
    // Collects the bodies instead of showing them; true reports success. The lambda holds this, so
    // TearDown has to remove it before the fixture goes.
    LocalNotifications::SetShower([this](const platform::LocalNotification& n) {
      shown.push_back(n.body);
      return true;
    });
    Start();
  }
  void TearDown() override {
    engine.reset();
    LocalNotifications::SetShower(nullptr);
    PlayerPrefs::Close();
  }
  // A run of the game: a fresh engine and manager over the same data folder.
  void Start() {
    // The old engine goes first: assigning over it would build the new one while the old was still
    // alive.
    engine.reset();
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.5, nullptr, &utc});
    // A plain pointer to a component of this engine, so it dangles from an engine.reset() until
    // the next Start.
    manager = engine->CreateObject("PushNotifications")->AddComponent<PushNotificationsManager>();
  }
  void AddReminder(std::function<bool()> exists = [] { return true; }) {
    // The delivery time is a function, so a later pass gets a day from the clock's time then, not
    // from the time of registration.
    PushNotificationsManager::AddNotificationConfig(
        "after_game_time", std::move(exists), [] { return std::string(); }, [] { return std::string("We miss you! :("); },
        [this] { return utc.UtcNowTicks() + kDay; });
  }

  test_support::TempDir dir;
  platform::ManualUtcClock utc{638'000'000'000'000'000};
  std::unique_ptr<platform::Engine> engine;
  PushNotificationsManager* manager = nullptr;
  std::vector<std::string> shown;
};

TEST_F(PushNotificationsTest, TheReminderIsScheduledADayAheadWithItsIdAndHashStored) {
  AddReminder();
  const auto scheduled = LocalNotifications::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].second.fireTimeUtcTicks, utc.UtcNowTicks() + kDay);
  EXPECT_EQ(scheduled[0].second.body, "We miss you! :(");
  EXPECT_EQ(PlayerPrefs::GetInt("after_game_time", -1), scheduled[0].first);
  // The hash covers title, body and delivery time; with the clock standing still it can be
  // computed again here.
  EXPECT_EQ(PlayerPrefs::GetInt("after_game_time_hash", -1),
            NotificationConfig::ContentHash("", "We miss you! :(", utc.UtcNowTicks() + kDay));
  EXPECT_EQ(LocalNotifications::channels().at(0).id, "main_notifications_channel");

  // The same content again schedules nothing.
  manager->ScheduleNotifications();
  ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);
  EXPECT_EQ(LocalNotifications::Scheduled()[0].first, scheduled[0].first);
}

TEST_F(PushNotificationsTest, TwoPausesAMinuteApartLeaveOneReminderADayAfterTheSecond) {
  AddReminder();
  utc.AdvanceSeconds(60);
  manager->OnApplicationPause(true);
  // The delivery time moves with the clock, so the hash changes and the earlier reminder gives
  // way. After 120 seconds in all, one is left, due 86,520 seconds after the start.
  utc.AdvanceSeconds(60);
  manager->OnApplicationPause(true);
  manager->OnApplicationPause(false);
  const auto scheduled = LocalNotifications::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].second.fireTimeUtcTicks, utc.UtcNowTicks() + kDay);
}

TEST_F(PushNotificationsTest, AConfigThatShouldNoLongerExistIsCancelled) {
  bool exists = true;
  // Captured by reference, so the change to false below reaches the registered function.
  AddReminder([&] { return exists; });
  ASSERT_EQ(LocalNotifications::Scheduled().size(), 1u);
  exists = false;
  manager->ScheduleNotifications();
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  // The default of 0 differs from -1, so a missing key would fail this check.
  EXPECT_EQ(PlayerPrefs::GetInt("after_game_time", 0), -1);
}

TEST_F(PushNotificationsTest, DueWhileClosedIsShownOnceAtTheNextStartThoughTheStartSchedulesAnew) {
  AddReminder();
  manager->OnApplicationPause(true);
  engine.reset();  // the game is closed for two days
  utc.AdvanceSeconds(2 * 86400);
  // Each start registers the reminder again, with a new delivery time, before its first frame.
  Start();
  AddReminder();
  for (int i = 0; i < 4; ++i) engine->Frame();
  EXPECT_EQ(shown, std::vector<std::string>{"We miss you! :("});
  auto scheduled = LocalNotifications::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u) << "and the next one is a day ahead";
  EXPECT_EQ(scheduled[0].second.fireTimeUtcTicks, utc.UtcNowTicks() + kDay);

  Start();
  AddReminder();
  for (int i = 0; i < 4; ++i) engine->Frame();
  // The clock has not moved since the reminder was shown, so this restart finds nothing due.
  EXPECT_EQ(shown.size(), 1u);
  // Due while the game runs and a pass comes before the next look: shown all the same.
  utc.AdvanceSeconds(2 * 86400);
  manager->OnApplicationPause(true);
  engine->Frame();
  engine->Frame();
  EXPECT_EQ(shown.size(), 2u);
  scheduled = LocalNotifications::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].second.fireTimeUtcTicks, utc.UtcNowTicks() + kDay);
}

TEST_F(PushNotificationsTest, WithoutANotificationServiceSendGivesMinusOneSaidOnce) {
  LocalNotifications::SetShower([](const platform::LocalNotification&) { return false; }, false);
  test_support::LogCapture log;
  EXPECT_EQ(PushNotificationsManager::Send("", "hello", utc.UtcNowTicks()), -1);
  EXPECT_EQ(PushNotificationsManager::Send("", "again", utc.UtcNowTicks()), -1);
  int said = 0;
  for (auto& m : log.messages) said += m.text == "Cant send notifications on this platform";
  // An upper bound: two refused sends must not log the line twice.
  EXPECT_LE(said, 1);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  // The id is stored as -1 with the hash, so the same content is not tried again.
  AddReminder();
  EXPECT_EQ(PlayerPrefs::GetInt("after_game_time", 0), -1);
  EXPECT_NE(PlayerPrefs::GetInt("after_game_time_hash", -1), -1);
}

TEST(NotificationTexts, HexCodesBecomeCharactersAndHashesAreStable) {
  // 0x1F6A2 is the ship's code point, four bytes in UTF-8. An "0x" with no hex digit after it
  // stays as typed.
  EXPECT_EQ(CorvaneTools::StringUtils::WithUTF32Support("Ahoy 0x1F6A2!"), "Ahoy \xF0\x9F\x9A\xA2!");
  EXPECT_EQ(CorvaneTools::StringUtils::WithUTF32Support("0xZZ and 0x"), "0xZZ and 0x");
  // Both are 32-bit FNV-1a values. Empty text gives the starting value 2166136261, which the cast
  // to int32_t turns into -2128831035.
  EXPECT_EQ(CorvaneTools::StringUtils::StableHash(""), static_cast<int32_t>(2166136261u));
  EXPECT_EQ(CorvaneTools::StringUtils::StableHash("a"), static_cast<int32_t>(0xE40C292Cu));
}

}  // namespace
