#include <gmock/gmock.h>

#include <memory>

#include "CorvaneTools/ECSGame/Locations/MainMenuWindow.h"
#include "CorvaneTools/services/BuildMode.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/UI.h"
#include "platform/ui/UIText.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/boats/TugMover.h"
#include "game/levels_flow/KeelhartLevelsView.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using State = CorvaneTools::ECSGame::Level::State;

/// The real game scene, headless at 50 frames a second on a 540 x 960 screen.
class GamePlayTest : public ::testing::Test {
 protected:
  /// The level folder to play; empty: the authored levels.
  virtual std::string levelsFolder() const { return ""; }
  void SetUp() override {
    if (levelsFolder().empty())
      unsetenv("KEELHART_LEVELS_DIR");
    else
      setenv("KEELHART_LEVELS_DIR", levelsFolder().c_str(), 1);
    platform::ecs::World::SetActive(&world);
    platform::Application::SetPersistentDataPath(dir.path());
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Input::Reset();
    platform::Screen::SetSize(540, 960);
    CorvaneTools::ui::Windows::nothingShownAfterLoop = false;
    CorvaneTools::ui::UI::currFrame = 0;
    CorvaneTools::ui::UI::minPressingFrame = 0;
    engine = std::make_unique<platform::Engine>(platform::EngineDef{0.02});
    engine->SetInputBackend(&input);
    RegisterGameScenes(*engine);
    engine->LoadScene(kStartupSceneIndex);
    Run(3);
  }
  void TearDown() override {
    engine.reset();
    unsetenv("KEELHART_LEVELS_DIR");
    platform::Input::Reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame();
  }
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  [[nodiscard]] KeelhartLevelsController& levels() const { return *KeelhartRoot::instance->levels; }
  [[nodiscard]] Ship* ship() const { return engine->FindObjectOfType<Ship>(); }
  [[nodiscard]] TugMover* tug() const { return engine->FindObjectOfType<TugMover>(); }

  test_support::TempDir dir{"kh-play"};
  platform::ecs::World world{"test"};
  platform::ScriptedInput input;
  std::unique_ptr<platform::Engine> engine;
};

TEST_F(GamePlayTest, ATapStartsLevelOneAndTheKeysAndAFingerSteerTheTug) {
  ASSERT_NE(KeelhartRoot::instance, nullptr);
  EXPECT_EQ(levels().state(), State::inMenu);
  ASSERT_NE(ship(), nullptr);
  ASSERT_NE(tug(), nullptr);
  const glm::vec3 tugAtStart = tug()->transform().position();
  const glm::vec3 shipAtStart = ship()->transform().position();
  Run(25);
  EXPECT_NEAR(glm::distance(tug()->transform().position(), tugAtStart), 0.0f, 0.2f) << "paused before play";

  input.Tap(next(), {270, 400});
  Run(3);
  EXPECT_EQ(levels().state(), State::playing);
  const glm::vec3 tugAtPlay = tug()->transform().position();
  input.Key(next(), platform::KeyCode::UpArrow, true);
  Run(100);
  input.Key(next(), platform::KeyCode::UpArrow, false);
  Run(1);
  EXPECT_GT(glm::distance(tug()->transform().position(), tugAtPlay), 3.0f) << "the Up key pushes the tug";
  EXPECT_GT(glm::distance(ship()->transform().position(), shipAtStart), 2.0f) << "the ship drives itself";

  const glm::vec3 beforeDrag = tug()->transform().position();
  input.Press(next(), {270, 600}).Move(next() + 2, {420, 600});
  for (int f = 3; f < 100; ++f) input.Move(next() + f, {420, 600});
  Run(100);
  EXPECT_GT(glm::distance(tug()->transform().position(), beforeDrag), 3.0f) << "a held drag pushes the tug";
}

template <const char* Folder>
class FixtureLevelTest : public GamePlayTest {
 protected:
  std::string levelsFolder() const override { return std::string(KEELHART_FIXTURES_DIR) + "/levels/" + Folder; }
  /// Starts the level with a tap and runs until it ends or `seconds` of game time pass.
  void PlayUntilTheEnd(float seconds) {
    input.Tap(next(), {270, 400});
    for (int f = 0; f < static_cast<int>(seconds / 0.02f) && !ended(); ++f) engine->Frame();
  }
  [[nodiscard]] bool ended() const { return levels().state() == State::win || levels().state() == State::lose; }
};

constexpr char kBrokenFolder[] = "broken";
constexpr char kWinFolder[] = "win";
constexpr char kLoseFolder[] = "lose";
using NoLevelTest = FixtureLevelTest<kBrokenFolder>;
using WinTest = FixtureLevelTest<kWinFolder>;
using LoseTest = FixtureLevelTest<kLoseFolder>;

TEST_F(NoLevelTest, WithoutAValidLevelTheGameSaysSoAndRunsOn) {
  Run(5);
  auto* message = CorvaneTools::ui::Window::Get<CorvaneTools::ui::MessageWindow>();
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->shown());
  ASSERT_TRUE(message->message);
  EXPECT_THAT(message->message->text, ::testing::HasSubstr("01-cut-short.json"));
  EXPECT_EQ(ship(), nullptr);
  input.Tap(next(), {270, 400});
  Run(20);
  EXPECT_EQ(KeelhartRoot::instance->levels->locationsCount(), 0);
}

TEST_F(WinTest, TheShipReachesTheFinishParksInTheGlideAndTheLevelIsWon) {
  EXPECT_EQ(levels().state(), State::inMenu);
  PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::win);
  EXPECT_EQ(levels().levelsPlayed(), 1);
  EXPECT_TRUE(levels().LastGameIsWin());
  EXPECT_EQ(ship()->HP(), 5);
  // Parked where the finish says, within the glide's end.
  const glm::vec3 p = ship()->transform().position();
  EXPECT_NEAR(p.x, 0.0f, 0.05f);
  EXPECT_NEAR(p.z, 34.0f, 0.05f);

  // A moment later the next level's menu.
  Run(static_cast<int>(KeelhartLevelsView::kWinMoveOnDelay / 0.02f) + 5);
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 1);
  EXPECT_TRUE(CorvaneTools::ECSGame::Locations::MainMenuWindow::IsShown());
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(ship()->Alive);
}

TEST_F(LoseTest, TheShipBreaksOnTheRockSinksAndTheLevelIsLost) {
  PlayUntilTheEnd(30.0f);
  ASSERT_EQ(levels().state(), State::lose);
  EXPECT_FALSE(levels().LastGameIsWin());
  EXPECT_FALSE(ship()->Alive);
  EXPECT_LE(ship()->HP(), 0);
  const float y = ship()->transform().position().y;
  Run(static_cast<int>(KeelhartLevelsView::kLoseMoveOnDelay / 0.02f) - 5);
  EXPECT_LT(ship()->transform().position().y, y - 1.0f) << "the broken ship sinks";
  EXPECT_EQ(levels().state(), State::lose);

  // Then the same level again from its menu, with a whole ship.
  Run(10);
  EXPECT_EQ(levels().state(), State::inMenu);
  EXPECT_EQ(levels().currLocationInd(), 0);
  EXPECT_EQ(levels().levelsPlayed(), 1);
  EXPECT_TRUE(CorvaneTools::ECSGame::Locations::MainMenuWindow::IsShown());
  ASSERT_NE(ship(), nullptr);
  EXPECT_TRUE(ship()->Alive);
  EXPECT_EQ(ship()->HP(), 5);
}

}  // namespace
