/*
 * Checks when the rating prompt is due and what each answer in its window leads to. Time is set by
 * hand on the rating controller, a win comes from the levels controller, and the outcome is read
 * from the recorded analytics events, the showing count and the links the game tried to open. The
 * window is built once per test and reused, so state left from one showing could reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/services/analytics/Analytics.h"
#include "CorvaneTools/services/rateapp/RateApp.h"
#include "game/levels/flow/KeelhartLevelsController.h"
#include "game/rateus/KeelhartRateApp.h"
#include "game/root/KeelhartRoot.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using CorvaneTools::ECSGame::GameTimeController;

class RateUsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    // Links are collected here instead of being opened, so a test can check both that one was
    // requested and that none was.
    platform::Application::SetOpenUrlHandler([this](const std::string& url) { opened.push_back(url); });
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
    engine->Frame();
    rate = root->Get<KeelhartRateApp>();
    levels = root->Get<KeelhartLevelsController>();
  }
  void TearDown() override {
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  // Online play time, and the game clock refreshed from it.
  void PlayedFor(int seconds) {
    // The value replaces the clock and is not added to it: PlayedFor(600) followed by
    // PlayedFor(299) leaves 299 seconds.
    rate->SetDebugTime(seconds);
    for (int i = 0; i < 2; ++i) engine->Frame();
  }
  void Win() {
    levels->Play();
    levels->DebugWin();
  }
  int LastRateResult() const {
    // Searches from the newest event back, so the latest rating counts. The result is -1 when no
    // rating has been recorded, which differs from the 0 of a window closed without one.
    for (auto it = CorvaneTools::services::Analytics::recent().rbegin(); it != CorvaneTools::services::Analytics::recent().rend(); ++it)
      if (it->name == "rate_us")
        for (auto& p : it->parameters)
          if (p.name == "rate_result") return std::get<int32_t>(p.value);
    return -1;
  }
  KeelhartRateUsWindow* Window() {
    // Later calls show the same window again, which lets a test check that its stars are cleared
    // on reopening.
    if (!window) {
      auto* canvas = platform::UIFactory::CreateCanvas(*engine, "Canvas");
      window = engine->Instantiate(KeelhartRateUsWindow::WindowTemplate(), &canvas->sceneObject())->GetComponent<KeelhartRateUsWindow>();
    }
    window->SetShown(true);
    return window;
  }

  platform::ecs::World world{"test"};
  test_support::TempDir dir;
  std::unique_ptr<platform::Engine> engine;
  KeelhartRoot* root = nullptr;
  KeelhartRateApp* rate = nullptr;
  KeelhartLevelsController* levels = nullptr;
  KeelhartRateUsWindow* window = nullptr;
  std::vector<std::string> opened;
};

TEST_F(RateUsTest, DueAfterAWinWithFiveMinutesOfPlayAtMostThriceADayApart) {
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->data().showTimes, 0);
  PlayedFor(600);
  EXPECT_FALSE(rate->IsRateUsToShowPellion()) << "no level won yet";
  Win();
  ASSERT_TRUE(levels->LastGameIsWin());
  PlayedFor(299);
  EXPECT_FALSE(rate->IsRateUsToShowPellion()) << "under five minutes";
  PlayedFor(300);
  EXPECT_TRUE(rate->IsRateUsToShowPellion());

  // Closing without a rating still uses up one of the showings.
  Window()->CloseButtonPressed();
  EXPECT_EQ(LastRateResult(), 0);
  EXPECT_EQ(rate->data().showTimes, 1);
  EXPECT_FALSE(rate->IsRateUsToShowPellion());
  // The showing happened at 300 seconds, so this is one second short of a full day after it, and
  // the next call is one second past it.
  PlayedFor(300 + 86399);
  EXPECT_FALSE(rate->IsRateUsToShowPellion());
  PlayedFor(300 + 86401);
  EXPECT_TRUE(rate->IsRateUsToShowPellion());
  // Counts a showing without going through the window; the day's wait starts again from the
  // current time.
  rate->IncrementShown();
  PlayedFor(300 + 86401 * 3);
  EXPECT_TRUE(rate->IsRateUsToShowPellion());
  rate->IncrementShown();
  // Two more days have passed, but one close and two increments make three showings, and from
  // there waiting no longer helps.
  PlayedFor(300 + 86401 * 5);
  EXPECT_FALSE(rate->IsRateUsToShowPellion()) << "three showings at most";
}

TEST_F(RateUsTest, TheStarsDecideWhatRatingDoes) {
  Win();
  PlayedFor(400);
  KeelhartRateUsWindow* w = Window();
  // No star chosen: the hint, nothing else.
  w->Rate();
  // Rating without a star keeps the window open and records nothing, so the player can still
  // choose.
  EXPECT_TRUE(w->hintText->activeSelf());
  EXPECT_TRUE(w->shown());
  EXPECT_EQ(LastRateResult(), -1);

  w->stars[3]->OnPressed();
  // Stars are indexed from zero, so pressing index 3 lights 0 to 3 and is recorded as a rating of
  // 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->stars[static_cast<size_t>(i)]->ActiveStar->activeSelf(), i <= 3);
  w->Rate();
  EXPECT_EQ(LastRateResult(), 4);
  // Four stars are recorded but do not lead to the store; below, five stars do.
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(w->shown());
  EXPECT_FALSE(rate->IsRateUsToShowPellion());

  w = Window();
  EXPECT_FALSE(w->stars[0]->ActiveStar->activeSelf());
  w->stars[4]->OnPressed();
  w->Rate();
  EXPECT_EQ(LastRateResult(), 5);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "market://details?id=" + platform::Application::identifier());
  // Two ratings bring the count to 4, beyond the three showings at which the prompt stops, so even
  // ten more days do not make it due.
  EXPECT_EQ(rate->data().showTimes, 4);
  PlayedFor(400 + 86400 * 10);
  EXPECT_FALSE(rate->IsRateUsToShowPellion());
}

}  // namespace
