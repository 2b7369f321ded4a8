/*
 * Plays the game scene without a display and works the developer panel through its own items,
 * editors and buttons, then reads the effect back from live game objects. A typical test starts a
 * level with a scripted tap, picks a tab by name, acts on a control and runs a few frames so that
 * the change can travel from the panel to the boats, controllers or interface. Much of the state
 * sits in singletons such as DebugSettings and DebugPanel, which is why the tests set defaults
 * before or after they change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <memory>
#include <string>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ECSGame/Player/Money/PlayerMoneyController.h"
#include "CorvaneTools/devtools/ConfigDebugView.h"
#include "CorvaneTools/devtools/ConfigExportImport.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/devtools/FrameDebugItems.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/devtools/PerformanceDebugView.h"
#include "CorvaneTools/devtools/SceneDisablingView.h"
#include "CorvaneTools/devtools/StandardDebugItems.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/TabView.h"
#include "CorvaneTools/ui/Windows.h"
#include "game/boats/Ship.h"
#include "game/boats/ShipConfig.h"
#include "game/boats/TugMover.h"
#include "game/boats/TugboatConfig.h"
#include "game/root/KeelhartRoot.h"
#include "game/scenes/GameScenes.h"
#include "game/ui/HealthBar.h"
#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ecs/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScriptedInput.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"
#include "tests/support/HeadlessGameTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Keelhart;
using namespace CorvaneTools::devtools;
using State = CorvaneTools::ECSGame::Level::State;

/// The real game scene, headless at 50 frames a second, with the developer panel the game makes.
class DebugPanelGameTest : public test_support::HeadlessGameTest {
 protected:
  // Puts the shared settings at known values, so a time speed or similar value set by another test
  // in the same process does not leak in.
  void Prepare() override { DebugSettings::UseDefaults(); }
  // Schedules the tap for the next frame and runs three, enough for the press to arrive and the
  // level state to change. A failed ASSERT leaves only this helper, and the calling test carries
  // on.
  void StartLevel() {
    input.Tap(engine->frameCount() + 1, {270, 400});
    Run(3);
    ASSERT_EQ(KeelhartRoot::instance->levels->state(), State::playing);
  }
  // The position of a tab in shownTabs is also the index the tab view takes, so the name is turned
  // into that index. An unknown name leaves the selection as it was.
  void ShowTab(const std::string& name) {
    DebugPanel* panel = DebugPanel::instance;
    ASSERT_NE(panel, nullptr);
    panel->SetShown(true);
    for (size_t i = 0; i < panel->shownTabs.size(); ++i)
      if (panel->shownTabs[i]->tabName == name) panel->tabView->SetShownTab(static_cast<int32_t>(i));
    Run(1);
  }
  // Finds an editor by three filters in turn: the config type it edits, the editor's own type and
  // the text of its title. It returns null when one of them fails to match. The tests open the
  // Config tab first and search again after a level change instead of keeping the old pointer.
  template <class E, class Config>
  E* Editor(const std::string& member) {
    ConfigDebugView* config = ConfigDebugView::instance;
    if (!config) return nullptr;
    for (auto& ce : config->configEditors)
      if (ce && dynamic_cast<Config*>(ce->configInstance()))
        for (IDebugPanelParamEditor* e : ce->editors)
          if (auto* typed = dynamic_cast<E*>(e); typed && typed->title && typed->title->text == member) return typed;
    return nullptr;
  }
  [[nodiscard]] CorvaneTools::ECSGame::GameRoot& root() const { return *CorvaneTools::ECSGame::GameRoot::instance; }
  template <class T>
  [[nodiscard]] T& controller() const {
    return *root().Get<T>();
  }

};

TEST_F(DebugPanelGameTest, TheStandardItemsResetChangeMoneyJumpLevelsAndSpeedTheGame) {
  using Money = CorvaneTools::ECSGame::Player::Money::PlayerMoneyController;
  using Locations = CorvaneTools::ECSGame::Locations::LocationsController;
  StartLevel();
  ShowTab("ECS");
  ASSERT_NE(DebugPanel::instance->FindItem<PlayerMoneyDebugView>(), nullptr) << "the ECS tab holds the money item";

  // Gives Multiply something to scale: zero times ten is still zero, and the check would pass
  // whatever the item did.
  controller<Money>().AddMoney(50, false);
  const double before = controller<Money>().amount();
  PlayerMoneyDebugView::Multiply(10);
  EXPECT_DOUBLE_EQ(controller<Money>().amount(), before * 10);
  // 0.1 has no exact double, so going back down is compared with a tolerance, while the step up by
  // 10 is compared as a double.
  PlayerMoneyDebugView::Multiply(0.1);
  EXPECT_NEAR(controller<Money>().amount(), before, 1e-9);

  const int32_t level = controller<Locations>().currLocationInd();
  ECSCommonDebugView::NextLocation();
  Run(3);
  EXPECT_EQ(controller<Locations>().currLocationInd(), level + 1);

  GameRootDebugView::Reset();
  Run(3);
  EXPECT_EQ(controller<Locations>().currLocationInd(), 0) << "the world is back at its defaults";
  EXPECT_LT(controller<Money>().amount(), before * 10);

  // The time scale is read with the panel closed and game time running; the assert on paused()
  // keeps a pause from being mistaken for a lost speed setting.
  DebugPanel::instance->SetShown(false);
  Run(1);
  GameTimeDebugView::SetSpeed(8);
  EXPECT_FLOAT_EQ(DebugSettings::instance().timeSpeed(), 8);
  ASSERT_FALSE(CorvaneTools::ECSGame::GameTime::paused());
  EXPECT_FLOAT_EQ(engine->timeScale(), 8);
  GameTimeDebugView::SetSpeed(1);
}

TEST_F(DebugPanelGameTest, LiveTuningInTheConfigTabReachesTheTugsBodyAndTheShipsHealthBar) {
  StartLevel();
  ShowTab("Config");
  auto* mass = Editor<DebugPanelFloatEditor, TugboatConfig>("mass");
  auto* hp = Editor<DebugPanelIntEditor, ShipConfig>("HP");
  ASSERT_NE(mass, nullptr);
  ASSERT_NE(hp, nullptr);
  TugMover* tug = engine->FindObjectOfType<TugMover>();
  Ship* ship = engine->FindObjectOfType<Ship>();
  ASSERT_NE(tug, nullptr);
  ASSERT_NE(ship, nullptr);

  // The comma is a decimal separator here: the body's mass must end at 1234.5.
  mass->OnEndEdit("1234,5");
  hp->OnEndEdit("10");
  hp->OnEndEdit("ten");  // does not parse: the value stays
  DebugPanel::instance->SetShown(false);
  Run(5);
  EXPECT_FLOAT_EQ(tug->GetComponent<platform::Rigidbody>()->mass(), 1234.5f);
  EXPECT_EQ(ship->MaxHP(), 10);

  Swellmark::HealthBar* bar = engine->FindObjectOfType<Swellmark::HealthBar>();
  ASSERT_NE(bar, nullptr);
  // Read from the ship, not assumed, because a new maximum need not change the current health. If
  // it were 5, one point of damage would leave a bar 4/10 of maxWidth wide.
  const int32_t hpNow = ship->HP();
  ship->ApplyDamage(1);
  Run(1);
  ASSERT_TRUE(bar->hpProgressTr);
  EXPECT_NEAR(bar->hpProgressTr->rect().width, bar->maxWidth * static_cast<float>(hpNow - 1) / 10.0f, 0.5f)
      << "the bar scales by the tuned maximum";
}

TEST_F(DebugPanelGameTest, TheConfigTabFollowsEachLevelsTuningAndASavedBalanceReachesLaterLevels) {
  StartLevel();
  ShowTab("Config");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two.
  ASSERT_NE((Editor<DebugPanelIntEditor, ShipConfig>("HP")), nullptr);
  Editor<DebugPanelIntEditor, ShipConfig>("HP")->OnEndEdit("9");
  Editor<DebugPanelFloatEditor, TugboatConfig>("mass")->OnEndEdit("1500");
  // Saving has to come before the level change, since it is the saved balance that the next
  // level's configs are expected to pick up.
  ASSERT_TRUE(ConfigExportImport::Save());
  DebugPanel::instance->SetShown(false);

  ECSCommonDebugView::NextLocation();
  Run(3);
  ShipConfig* live = ShipConfig::instance;
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->HP, 9) << "the balance saved during the last level";
  EXPECT_FLOAT_EQ(TugboatConfig::instance->mass, 1500);

  ShowTab("Config");
  auto* hp = Editor<DebugPanelIntEditor, ShipConfig>("HP");
  ASSERT_NE(hp, nullptr) << "an editor of the new level's ship";
  EXPECT_EQ(hp->input->text(), "9");
  // The edit must land in the config of the level now running, and the field must show the
  // accepted value: 9 becomes 7 in both.
  hp->OnEndEdit("7");
  EXPECT_EQ(live->HP, 7);
  EXPECT_EQ(hp->input->text(), "7");
}

TEST_F(DebugPanelGameTest, PasteAndLoadSayWhenThereWasNothingToApply) {
  ShowTab("Config");
  ConfigDebugView* config = ConfigDebugView::instance;
  ASSERT_NE(config, nullptr);
  // Invokes the buttons of that name below the config view and returns the status line. A name
  // that matches nothing returns the text left by the previous press.
  auto press = [&](const char* name) {
    for (platform::Button* b : config->sceneObject().GetComponentsInChildren<platform::Button>(true))
      if (b->sceneObject().name() == name) b->onClick.Invoke();
    return config->status->text;
  };
  // Blank characters alone count as an empty clipboard.
  platform::Clipboard::SetText("  \n");
  EXPECT_EQ(press("Paste"), "The clipboard holds no balance: nothing applied");
  // Truncates the saved file, so Load finds a file with nothing in it. The temporary stream closes
  // at the end of the statement, before the button is pressed. Save then writes real content,
  // which lets the last Load succeed.
  std::ofstream(ConfigExportImport::path(), std::ios::trunc) << "";
  EXPECT_EQ(press("Load"), "The saved balance is empty: nothing loaded");
  EXPECT_EQ(press("Save"), "Saved to the device");
  EXPECT_EQ(press("Load"), "Loaded");
}

TEST_F(DebugPanelGameTest, CornerTapsOpenThePanelWithoutStartingTheLevel) {
  // The taps fall 2, 12 and 22 frames from now, so the 40 frames below cover the whole gesture.
  for (int i = 0; i < 3; ++i) input.Tap(engine->frameCount() + 2 + 10 * i, {20, 940});
  Run(40);
  EXPECT_TRUE(DebugPanel::instance->shown());
  EXPECT_EQ(KeelhartRoot::instance->levels->state(), State::inMenu) << "no tap of the gesture reached the menu";
}

TEST_F(DebugPanelGameTest, EveryListedItemIsBuiltOnItsTabWithoutErrors) {
  DebugPerformanceLocalSettings::SetCpuSpeed(2e6);  // measured once per device: not here
  test_support::LogCapture log;
  for (const char* tab : {"common", "ECS", "HC", "Config", "Logs", "Ads", "Performance", "ChromaKey"}) ShowTab(tab);
  EXPECT_NE(DebugPanel::instance->FindItem<PerformanceDebugView>(), nullptr);
  EXPECT_NE(DebugPanel::instance->FindItem<TargetFrameRateDebugView>(), nullptr);
  EXPECT_NE(DebugPanel::instance->FindItem<InternetDebugView>(), nullptr);
  auto* chroma = DebugPanel::instance->FindItem<ChromaKeyDebugView>();
  ASSERT_NE(chroma, nullptr);
  SceneDisablingView& switcher = *chroma->sceneDisabling;
  EXPECT_TRUE(switcher.IsProtected(&DebugPanel::instance->sceneObject())) << "the panel's own branch";
  ASSERT_TRUE(switcher.debugPanelCamera);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(DebugPanelGameTest, ThePerformanceSwitchesTurnTheGamesCodeAndControllersOffAndOnAgain) {
  DebugPerformanceLocalSettings::SetCpuSpeed(2e6);
  // Replaces the whole budget with one row, so index 0 below is known to be Rock. Its simulated
  // count starts at 0, and SimulateAll later brings it to 4.
  DebugPerformanceSettings::UseDefaults().prefabsBudget = {{"Rock", 4, 0}};
  StartLevel();
  ShowTab("Performance");
  auto* perf = DebugPanel::instance->FindItem<PerformanceDebugView>();
  ASSERT_NE(perf, nullptr);
  TugMover* tug = engine->FindObjectOfType<TugMover>();
  perf->DisableScripts();
  EXPECT_FALSE(tug->enabled());
  EXPECT_TRUE(DebugPanel::instance->enabled()) << "the panel's own code stays on";
  perf->EnableScripts();
  EXPECT_TRUE(tug->enabled());

  PerformanceDebugView::SetControllersRunning(false);
  EXPECT_EQ(root().runningType, CorvaneTools::ECSGame::GameRunningType::Manual);
  PerformanceDebugView::SetControllersRunning(true);
  EXPECT_EQ(root().runningType, CorvaneTools::ECSGame::GameRunningType::Auto);

  struct Case {
    const char* name;
    const char* count;
    int64_t cpu;
    int32_t rock;
  } cases[] = {{"cpu", "25", 25, 0}, {"Rock", "3", 25, 3}, {"rock", "7", 25, 3}, {"Rock", "x", 25, 3}};
  // The cases run in order and build on each other. "cpu" sets the spending to 25, which then
  // stays; "Rock" sets its row to 3; "rock" matches no row because case counts; and "x" is no
  // number, so 3 remains.
  for (const Case& c : cases) {
    perf->nameField->SetText(c.name);
    perf->countField->SetText(c.count);
    perf->ApplySimulatedCount();
    EXPECT_EQ(DebugPerformanceSettings::instance().CPUPerformanceSimulatedSpending, c.cpu) << c.name << " " << c.count;
    EXPECT_EQ(DebugPerformanceSettings::instance().prefabsBudget[0].simulatedCount, c.rock) << c.name << " " << c.count;
  }
  perf->SimulateAll();
  EXPECT_EQ(DebugPerformanceSettings::instance().prefabsBudget[0].simulatedCount, 4);

  std::vector<std::string> groups;
  for (platform::Toggle* t : perf->groupsParent->GetComponentsInChildren<platform::Toggle>(true))
    for (platform::UIText* label : t->sceneObject().GetComponentsInChildren<platform::UIText>(true))
      if (!label->text.empty()) groups.push_back(label->text);
  ASSERT_FALSE(groups.empty());
  EXPECT_NE(std::find(groups.begin(), groups.end(), "Water: 1 total 1 enabled 0 disabled"), groups.end()) << groups[0];
  // The spending and the budget row live in a shared instance, so they go back to defaults for
  // later tests.
  DebugPerformanceSettings::UseDefaults();
}

}  // namespace
