/*
 * Plays the level flow headless: menu, play, win or lose, and the move to another level, with
 * touches supplied by a script. The fixture builds the root, a levels view with three templates
 * and the UI in one engine, then counts start and finish events through subscriptions. Tests drive
 * the controller directly or through the menu and read back state, caption and shown location; a
 * newly built location is looked at after a further frame. The last test has its own engine and no
 * root, to see the menu made on demand from its template.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/Windows.h"
#include "CorvaneTools/ui/input/Joystick.h"
#include "game/input/ArtJoystick.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "game/levels/flow/KeelhartMainMenuWindow.h"
#include "game/money/KeelhartMoneyConfig.h"
#include "game/levels/flow/LevelFlowUi.h"
#include "game/root/KeelhartRoot.h"
#include "game/ui/KeelhartCoreGameView.h"
#include "game/ui/KeelhartWindows.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/UIText.h"

namespace {

using namespace Keelhart;
using namespace CorvaneTools::ECSGame::Locations;
using platform::SceneObject;
using State = CorvaneTools::ECSGame::Level::State;

/// Three authored levels, the last with its own caption.
const platform::Template& LevelTemplate(int i) {
  // Static, since the view is given pointers to these entries and a local array would be gone
  // after the call. The index must be 0 to 2.
  static const platform::Template templates[] = {
      {"Creek", [](SceneObject& o) { o.AddComponent<LevelView>(); }},
      {"Bend", [](SceneObject& o) { o.AddComponent<LevelView>(); }},
      {"Falls", [](SceneObject& o) { o.AddComponent<LevelView>()->_locationName = "THE FALLS"; }},
  };
  return templates[i];
}

/// The game scene of the level flow, headless at 60 frames a second on a 1080 x 1920 screen:
/// the root first (as the game scene builds it), then the levels view and the UI.
class LevelFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ecs::World::SetActive(&world);
    // The process id keeps test processes that run side by side out of each other's saved data.
    dir = std::filesystem::temp_directory_path() / ("kh-flow-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    platform::Application::SetPersistentDataPath(dir);
    CorvaneTools::services::BuildModeSettings::UseDefaults();
    platform::Screen::SetSize(1080, 1920);
    // The world, data path, build mode and screen size are set before the engine exists, so they
    // are in place when the objects are built.
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 60.0});
    engine->SetInputBackend(&input);
    {
      platform::Engine::BuildScope scope(*engine);
      root = engine->CreateObject("KeelhartRoot")->AddComponent<KeelhartRoot>();
      SceneObject* levelsObject = engine->CreateObject("Levels");
      view = levelsObject->AddComponent<KeelhartLevelsView>();
      // The third entry repeats the caption that its template sets on the LevelView; an empty one
      // falls back to LEVEL and the number.
      for (int i = 0; i < 3; ++i) view->templates.push_back({&LevelTemplate(i), i == 2 ? "THE FALLS" : ""});
      ui = LevelFlowUi::Build(*engine);
    }
    levels = root->levels;
    // Subscribed before the first frame, so events from that frame on are counted.
    starts = levels->onStart.Subscribe([this] { ++started; });
    finishes = levels->onFinish.Subscribe([this] { ++finished; });
    engine->Frame();
  }
  void TearDown() override {
    // The engine goes first, while the world and the input it was given still exist. The
    // preferences are closed before the data folder is deleted.
    engine.reset();
    platform::PlayerPrefs::Close();
    platform::ecs::World::SetActive(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Stops one frame past the script's last one, so the end of a touch has been handled on return.
  void RunScript() {
    while (engine->frameCount() <= input.lastFrame()) engine->Frame();
  }
  // The number of the frame that the next Frame() call runs, so a script starting there misses
  // nothing.
  [[nodiscard]] long long next() const { return engine->frameCount() + 1; }
  [[nodiscard]] bool menuShown() const { return ui.menu.window && ui.menu.window->shown(); }
  [[nodiscard]] std::string caption() const { return ui.menu.caption ? ui.menu.caption->text : "<none>"; }

  platform::ecs::World world{"test"};
  std::filesystem::path dir;
  platform::ScriptedInput input;
  std::unique_ptr<platform::Engine> engine;
  KeelhartRoot* root = nullptr;
  KeelhartLevelsController* levels = nullptr;
  KeelhartLevelsView* view = nullptr;
  LevelFlowUi ui;
  int started = 0, finished = 0;
  uint64_t starts = 0, finishes = 0;
};

TEST_F(LevelFlowTest, TheGameOpensOnTheMainMenuOfLevelOne) {
  EXPECT_TRUE(menuShown());
  EXPECT_EQ(caption(), "LEVEL 1");
  EXPECT_EQ(levels->state(), State::inMenu);
  ASSERT_NE(view->shownLocationView(), nullptr);
  EXPECT_EQ(view->shownLocationView()->sceneObject().name(), "Creek");
  EXPECT_FALSE(ui.coreGame->shown());
  // A reset of the world ends on the menu again.
  ui.menu.window->SetShown(false);
  root->ResetWorld();
  EXPECT_TRUE(menuShown());
}

TEST_F(LevelFlowTest, ATapOnTheMenuStartsTheLevelWithoutDragging) {
  ArtJoystick* joy = ui.joystick.get();
  // On the caption: the menu's pictures and texts let the press through to the area behind.
  const long long f = next();
  // The first checks are made at frame f + 3. RunScript then plays out what is left of the drag,
  // to show that the same press does not start the level twice.
  input.Drag(f, {540, 1640}, {900, 1640}, 6);
  while (engine->frameCount() < f + 3) engine->Frame();
  EXPECT_EQ(levels->state(), State::playing);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(menuShown());
  // The press that started the level belongs to the menu, so moving the finger on does not steer.
  EXPECT_FALSE(joy->active);
  EXPECT_EQ(joy->GetDir(), glm::vec2(0.0f));
  RunScript();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(ui.coreGame->shown());
  EXPECT_EQ(caption(), "");  // the game screen clears the caption

  // With the menu gone a drag steers: a full deflection to the right, clamped.
  const long long g = next();
  // 400 pixels to the right and none up or down give the direction (1, 0), as its length is capped
  // at 1.
  input.Drag(g, {300, 700}, {700, 700}, 4);
  while (engine->frameCount() < g + 4) engine->Frame();
  EXPECT_TRUE(joy->active);
  EXPECT_NEAR(joy->GetDir().x, 1.0f, 1e-4f);
  EXPECT_NEAR(joy->GetDir().y, 0.0f, 1e-4f);
  EXPECT_NEAR(ui.stick->dragDir.x, 1.0f, 1e-4f);  // the steering stick on the same area
  RunScript();
  EXPECT_FALSE(joy->active);
  EXPECT_EQ(levels->state(), State::playing);
  EXPECT_EQ(started, 1);
}

TEST_F(LevelFlowTest, WinThenNextShowsTheNextCaptionAndLoseThenRestartRebuilds) {
  ui.menu.play->Press();
  levels->DoWin();
  EXPECT_TRUE(levels->LastGameIsWin());
  EXPECT_EQ(finished, 1);
  ASSERT_TRUE(levels->ChangeLocation());
  MainMenuWindow::Show();
  // Captions count from 1 and indices from 0, so index 1 reads LEVEL 2. The caption is right
  // before another frame runs.
  EXPECT_EQ(caption(), "LEVEL 2");
  engine->Frame();
  EXPECT_EQ(view->shownLocationView()->sceneObject().name(), "Bend");

  ui.menu.play->Press();
  levels->DoLose();
  EXPECT_FALSE(levels->LastGameIsWin());
  EXPECT_EQ(finished, 2);
  // A Ref turns false once its object is destroyed, which shows that the restart built a new
  // location although the name stays "Bend".
  platform::Ref<LevelView> lost = view->shownLocationView();
  levels->RestartLocation();
  engine->Frame();
  EXPECT_FALSE(lost);
  EXPECT_EQ(view->shownLocationView()->sceneObject().name(), "Bend");
  EXPECT_EQ(levels->currLocationInd(), 1);
  // One win and one loss bring this to 2; starting levels without finishing them leaves it at 0,
  // as a later test checks.
  EXPECT_EQ(levels->levelsPlayed(), 2);
}

TEST_F(LevelFlowTest, DebugJumpGoesBackToTheMenuOfThatLevel) {
  ui.menu.play->Press();
  levels->DebugChangeLocation(2);
  EXPECT_EQ(levels->state(), State::inMenu);
  EXPECT_TRUE(menuShown());
  EXPECT_EQ(caption(), "THE FALLS");
  levels->DebugChangeLocation(3);  // past the authored levels the count goes on
  // Index 3 has no authored level, so one of the three serves again, and the test does not fix
  // which. The third brings its own caption; otherwise the number is 3 + 1.
  EXPECT_EQ(caption(), levels->currSourceLocationInd() == 2 ? "THE FALLS" : "LEVEL 4");
}

TEST_F(LevelFlowTest, EveryPlayRaisesStartButOnlyTheMenuChangesTheState) {
  levels->Play();
  levels->Play();
  EXPECT_EQ(started, 2);
  EXPECT_EQ(levels->state(), State::playing);
  EXPECT_EQ(levels->levelsPlayed(), 0);
}

TEST_F(LevelFlowTest, WinMoneyAndStars) {
  EXPECT_EQ(levels->levelWinMoney(), 50);
  levels->DebugChangeLocation(7);
  EXPECT_EQ(levels->levelWinMoney(), 50);
  EXPECT_FLOAT_EQ(levels->levelWinX3Chance(), 0.25f);
  KeelhartMoneyConfig* config = engine->CreateObject("Money")->AddComponent<KeelhartMoneyConfig>();
  config->levelWinMoneyCoef = 10;
  // At index 7 this is 50 + 7 * 10 = 120. Without a config object the amount was 50 at index 0 and
  // at index 7 alike.
  EXPECT_EQ(levels->levelWinMoney(), 120);

  // A fixed seed makes the draws repeatable. With 4000 draws at a chance of 0.7 the standard
  // deviation of the share is about 0.007, so the margin of 0.03 is some four times that.
  CorvaneTools::Utils::SetSeed(7);
  int threes = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    const int stars = levels->winStarsCount();
    ASSERT_TRUE(stars == 2 || stars == 3);
    threes += stars == 3;
  }
  EXPECT_NEAR(static_cast<double>(threes) / kDraws, 0.7, 0.03);
}

TEST(MainMenuTemplate, TheStackMakesTheMenuOnFirstUseHiddenAndWired) {
  platform::Screen::SetSize(1080, 1920);
  platform::Engine engine(platform::EngineDef{1.0 / 60.0});
  {
    platform::Engine::BuildScope scope(engine);
    SceneObject* o = engine.CreateObject("Windows");
    platform::EnsureRectTransform(*o);
    o->AddComponent<KeelhartWindows>();
  }
  EXPECT_EQ(MainMenuWindow::Show(), nullptr);  // none yet, and no root to send to the menu
  // Get makes the window from the given template when there is none yet and leaves it hidden;
  // showing it is a separate step.
  auto* menu = CorvaneTools::ui::Windows::Get<KeelhartMainMenuWindow>(&MainMenuWindowTemplate());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->shown());
  EXPECT_EQ(platform::Resources::Load("KeelhartMainMenuWindow"), &MainMenuWindowTemplate());
  EXPECT_TRUE(menu->_buttonPlay);
  EXPECT_TRUE(menu->_buttonCustomization);
  EXPECT_EQ(MainMenuWindow::Show(), menu);
  EXPECT_TRUE(menu->shown());
  menu->_buttonPlay->Press();
  EXPECT_FALSE(menu->shown());
}

}  // namespace
