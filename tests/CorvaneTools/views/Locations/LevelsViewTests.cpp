/*
 * Checks how the levels view, the main menu and the game screen follow the level controller. A
 * test changes the controller (play, win, lose, restart, change location), runs a frame, and looks
 * at which child of the view is active, which caption is written and which windows were asked for.
 * Much of the view's work happens on the frame after the change, so several tests look both before
 * and after engine->Frame(). The main menu works in the other direction too: its buttons change
 * the controller's state and call the view.
 */
#include <gmock/gmock.h>

#include "CorvaneTools/ECSGame/ECSUtils.h"
#include "CorvaneTools/views/Locations/CoreGameView.h"
#include "CorvaneTools/views/Locations/LevelBasedView.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/LocationsView.h"
#include "CorvaneTools/views/Locations/MainMenuWindow.h"
#include "CorvaneTools/ui/Windows.h"
#include "tests/CorvaneTools/ECSGame/RootFixture.h"
#include "platform/core/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace testing_root {
namespace {

using namespace CorvaneTools::ECSGame::Locations;
using CorvaneTools::ui::Windows;
using platform::SceneObject;
using State = Level::State;

// The unnamed namespace keeps this stub apart from the Levels in EndLevelWindowsTests.cpp.
// CheckWinLose reports neither a win nor a loss, so here levels end through DoWin and DoLose.
struct Levels : LevelBasedController {
  [[nodiscard]] int winStarsCount() const override { return 3; }
  [[nodiscard]] std::pair<bool, bool> CheckWinLose() override { return {false, false}; }
  [[nodiscard]] int32_t levelWinMoney() const override { return 50; }
  [[nodiscard]] float levelWinX3Chance() const override { return 0.25f; }
};

/// A levels view that counts the end-of-level windows it opens.
struct CountingLevelsView : LevelsView<LevelView> {
  // The overrides below count and open nothing, so the view can be tested without those windows in
  // the scene.
  int winShown = 0, loseShown = 0, skinsShown = 0, changeShown = 0;
  void ShowChangeLocationWindow() override { ++changeShown; }
  void ShowWinWindow() override { ++winShown; }
  void ShowLoseWindow() override { ++loseShown; }
  void ShowSkinsWindow() override { ++skinsShown; }
};

/// A balance component that belongs to one location.
struct RiverBalance : LocationSettings<RiverBalance> {};

/// Three authored levels; the second has its own caption and balance.
const platform::Template& LevelTemplate(int i) {
  // Static because the view keeps the addresses of these templates, so they have to outlive it.
  // The index is not checked and must be 0 to 2.
  static const platform::Template templates[] = {
      {"River", [](SceneObject& o) { o.AddComponent<LevelView>(); }},
      {"Gorge",
       [](SceneObject& o) {
         // The caption sits on the level view itself, while the balance goes on a child, so
         // finding it takes a search below the level's own object.
         o.AddComponent<LevelView>()->_locationName = "THE GORGE";
         SceneObject::Create("Settings", &o)->AddComponent<RiverBalance>();
       }},
      {"Delta", [](SceneObject& o) { o.AddComponent<LevelView>(); }},
  };
  return templates[i];
}

class LevelsViewTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    TestRoot::declare = [](ControllerList& list) {
      list.Add<Levels, LevelBasedController, WinnableLocationsController, LocationsController>();
    };
    // Both declarations must be in place before MakeRoot is called.
    TestRoot::declareViews = [](ViewControllerList& list) { list.Add<LocationsViewController>(); };
    root = MakeRoot();
    levels = root->Get<Levels>();
  }

  // Builds the view in one of its two modes: from templates it instantiates itself, or over three
  // levels already present as children. The mode and the lists are set after AddComponent but
  // within the build scope, and the placeholder is already gone when the function returns, so keep
  // such wiring inside the scope.
  CountingLevelsView* MakeView(LocationsViewMode mode = LocationsViewMode::instantiateTemplates) {
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Levels");
    auto* v = o->AddComponent<CountingLevelsView>();
    v->mode = mode;
    if (mode == LocationsViewMode::instantiateTemplates) {
      SceneObject::Create("Placeholder", o);  // scene children of a template view go at creation
      // The gorge's caption is given here as well as on its LevelView, so the view can name the
      // level before it has been built.
      for (int i = 0; i < 3; ++i) v->templates.push_back({&LevelTemplate(i), i == 1 ? "THE GORGE" : ""});
    } else {
      for (int i = 0; i < 3; ++i) {
        SceneObject* child = LevelTemplate(i).Instantiate(o);
        v->locations.emplace_back(child->GetComponent<LevelView>());
      }
    }
    return v;
  }

  /// The names of the view's children that are active.
  static std::vector<std::string> Shown(const LocationsView& v) {
    std::vector<std::string> names;
    // A destroyed child may still be in the list, so it is skipped along with the inactive ones.
    for (auto& c : v.sceneObject().children())
      if (c->activeSelf() && !c->isDestroyed()) names.push_back(c->name());
    return names;
  }

  TestRoot* root = nullptr;
  Levels* levels = nullptr;
};

TEST_F(LevelsViewTest, BuildsTheCurrentLevelAndRebuildsItTheFrameAfterARestart) {
  CountingLevelsView* view = MakeView();
  EXPECT_TRUE(Shown(*view).empty());  // the placeholder went at creation
  engine->Frame();
  EXPECT_THAT(Shown(*view), ::testing::ElementsAre("River"));
  // Held as a Ref because it becomes empty when its object is destroyed. That is how the test
  // later sees that the restart replaced the level and did not reuse it.
  platform::Ref<LevelView> first = view->shownLocationView();
  ASSERT_TRUE(first);

  levels->RestartLocation();
  EXPECT_EQ(view->shownLocationView(), first.get());  // not before the next frame
  engine->Frame();
  EXPECT_FALSE(first);
  ASSERT_NE(view->shownLocationView(), nullptr);
  EXPECT_THAT(Shown(*view), ::testing::ElementsAre("River"));
  EXPECT_EQ(levels->currLocationInd(), 0);

  // With the locations hidden there is no current level to speak of: no child, no view and no
  // caption.
  levels->HideLocations();
  engine->Frame();
  EXPECT_TRUE(Shown(*view).empty());
  EXPECT_EQ(view->shownLocationView(), nullptr);
  EXPECT_EQ(view->LocationName(), std::nullopt);
}

TEST_F(LevelsViewTest, CaptionsCountLevelsPastTheAuthoredOnes) {
  CountingLevelsView* view = MakeView();
  struct Case {
    int32_t level;
    std::string caption;
    std::string shown;
  };
  // Levels 3 and 4 map to the hashed locations 0 and 1; the gorge keeps its own caption.
  const std::vector<Case> cases = {{0, "LEVEL 1", "River"}, {1, "THE GORGE", "Gorge"}, {2, "LEVEL 3", "Delta"}};
  for (const Case& c : cases) {
    levels->DebugChangeLocation(c.level);
    EXPECT_EQ(view->LocationName(), c.caption);  // right away: from the template
    engine->Frame();
    EXPECT_THAT(Shown(*view), ::testing::ElementsAre(c.shown));
  }
  // No frame runs in this loop, so the captions come from the templates alone. The number follows
  // the level, not the source location: level 5 on source 0 or 2 reads LEVEL 6, and on source 1 it
  // reads THE GORGE.
  for (int32_t level = 3; level < 40; ++level) {
    levels->DebugChangeLocation(level);
    const int32_t s = levels->currSourceLocationInd();
    ASSERT_GE(s, 0);
    ASSERT_LT(s, 3);
    EXPECT_EQ(view->LocationName(), s == 1 ? "THE GORGE" : "LEVEL " + std::to_string(level + 1));
  }
}

TEST_F(LevelsViewTest, BalanceComesFromTheShownLocation) {
  CountingLevelsView* view = MakeView();
  engine->Frame();
  // The river has no balance component, and null is the answer for that.
  EXPECT_EQ(view->GetBalance<RiverBalance>(), nullptr);
  levels->DebugChangeLocation(1);
  EXPECT_EQ(view->GetBalance<RiverBalance>(), nullptr);  // the gorge is not built yet
  engine->Frame();
  RiverBalance* balance = view->GetBalance<RiverBalance>();
  ASSERT_NE(balance, nullptr);
  // The type's static current() must point at the very component the view found, not at another
  // instance.
  EXPECT_EQ(RiverBalance::current(), balance);
  EXPECT_TRUE(view->shownLocationView()->sceneObject().GetComponentInChildren<RiverBalance>() == balance);
}

TEST_F(LevelsViewTest, TwoBalanceComponentsOfOneTypeInALocationAreASceneError) {
  SceneObject* o = engine->CreateObject("Broken");
  auto* v = o->AddComponent<LevelView>();
  // One component is on the level's object and the other on a child. Both lie within the search,
  // so it cannot choose and throws.
  o->AddComponent<RiverBalance>();
  SceneObject::Create("Again", o)->AddComponent<RiverBalance>();
  EXPECT_THROW(static_cast<void>(v->GetBalance<RiverBalance>()), std::logic_error);
}

TEST_F(LevelsViewTest, ShowHideModeActivatesOnlyTheCurrentChild) {
  CountingLevelsView* view = MakeView(LocationsViewMode::showHideSceneChildren);
  // The three children were created active, so the view has switched them off before its first
  // frame.
  EXPECT_TRUE(Shown(*view).empty());
  engine->Frame();
  EXPECT_THAT(Shown(*view), ::testing::ElementsAre("River"));
  levels->DebugChangeLocation(1);
  engine->Frame();
  EXPECT_THAT(Shown(*view), ::testing::ElementsAre("Gorge"));
  // No templates are listed in this mode, so the caption can only come from the child's own
  // LevelView.
  EXPECT_EQ(view->LocationName(), "THE GORGE");
  EXPECT_NE(view->GetBalance<RiverBalance>(), nullptr);
}

TEST_F(LevelsViewTest, OpensTheWinWindowOncePerWinAndNothingOnLeavingForTheMenu) {
  CountingLevelsView* view = MakeView();
  engine->Frame();
  levels->Play();
  engine->Frame();
  levels->DoWin();
  engine->Frame();
  // A second frame in the won state would reveal a window that is opened again on each frame.
  engine->Frame();
  EXPECT_EQ(view->winShown, 1);
  levels->GoToMenu();
  engine->Frame();
  levels->Play();
  engine->Frame();
  levels->GoToMenu();  // playing -> inMenu opens nothing
  engine->Frame();
  levels->Play();
  engine->Frame();
  levels->DoLose();
  engine->Frame();
  // Continuing returns to the same level, so the win after it is a second end. That makes two wins
  // and one loss, three ends in all, which is the count expected of changeShown.
  levels->ContinueAfterLose();
  engine->Frame();
  levels->DoWin();
  engine->Frame();
  EXPECT_EQ(view->winShown, 2);
  EXPECT_EQ(view->loseShown, 1);
  // The next level became available after each end of a level.
  EXPECT_EQ(view->changeShown, 3);
}

// The view reacts to a change of state that it sees happen. A win that came before it existed is
// not such a change, even though the controller is still in that state.
TEST_F(LevelsViewTest, AViewMadeAfterTheWinOpensNothing) {
  levels->Play();
  levels->DoWin();
  CountingLevelsView* view = MakeView();
  engine->Frame();
  engine->Frame();
  EXPECT_EQ(view->winShown, 0);
}

/// A window stack with a main menu (caption, play and skins buttons), a caption view and a game screen.
class MainMenuTest : public LevelsViewTest {
 protected:
  // The base SetUp comes first, since MakeView needs the engine and the root it makes. The menu's
  // object is off while its buttons and caption are wired.
  void SetUp() override {
    LevelsViewTest::SetUp();
    view = MakeView();
    platform::Engine::BuildScope scope(*engine);
    SceneObject* canvas = &platform::UIFactory::CreateCanvas(*engine, "Canvas")->sceneObject();
    SceneObject* stack = SceneObject::Create("Windows", canvas);
    stack->AddComponent<Windows>();
    SceneObject* w = SceneObject::Create("MainMenu", stack);
    w->SetActive(false);
    menu = w->AddComponent<MainMenuWindow>();
    play = platform::UIFactory::CreateButton(w, "Play", "PLAY", {400, 150}, {0, 1, 0, 1});
    skins = platform::UIFactory::CreateButton(w, "Skins", "SKINS", {400, 150}, {0, 0, 1, 1});
    menu->_buttonPlay = play;
    // A virtual call that works because SetUp runs on the finished object; from the base
    // constructor the derived override would not be reached.
    menu->playOnButtonDown = playOnDown();
    menu->_buttonCustomization = skins;
    caption = platform::UIFactory::CreateLabel(w, "Caption", "", 80, {800, 120});
    w->AddComponent<LevelBasedView>()->levelText = caption;
    SceneObject* screen = SceneObject::Create("GameScreen", canvas);
    auto* core = screen->AddComponent<CoreGameView>();
    core->shownParent = SceneObject::Create("Widgets", screen);
    coreScreen = core;
  }
  [[nodiscard]] virtual bool playOnDown() const { return false; }

  CountingLevelsView* view = nullptr;
  MainMenuWindow* menu = nullptr;
  platform::Button* play = nullptr;
  platform::Button* skins = nullptr;
  platform::UIText* caption = nullptr;
  CoreGameView* coreScreen = nullptr;
};

TEST_F(MainMenuTest, ShowGoesToTheMenuWithTheCaptionAndPlayStartsTheLevel) {
  levels->Play();
  levels->DoWin();
  // The win makes the next level available, and this moves on to it. The menu must therefore show
  // the gorge's caption, not the river's.
  ASSERT_TRUE(levels->ChangeLocation());
  EXPECT_EQ(MainMenuWindow::Show(), menu);
  EXPECT_EQ(levels->state(), State::inMenu);
  EXPECT_TRUE(menu->shown());
  EXPECT_EQ(caption->text, "THE GORGE");

  // The menu passes this press on to the levels view, whose override counts it.
  skins->Press();
  EXPECT_EQ(view->skinsShown, 1);
  play->Press();
  EXPECT_FALSE(menu->shown());
  EXPECT_EQ(levels->state(), State::playing);
}

TEST_F(MainMenuTest, GameScreenShowsWhilePlayingAndClearsTheCaption) {
  MainMenuWindow::Show();
  engine->Frame();
  EXPECT_FALSE(coreScreen->shown());
  EXPECT_EQ(caption->text, "LEVEL 1");
  play->Press();
  // The screen and the caption are checked after a frame because they follow the controller's
  // state instead of being set by the button.
  engine->Frame();
  EXPECT_TRUE(coreScreen->shown());
  EXPECT_EQ(caption->text, "");
  levels->DoLose();
  engine->Frame();
  EXPECT_FALSE(coreScreen->shown());
}

// Repeats the menu's set-up with the other press mode. Tests of the base fixture are not run again
// for it.
class MainMenuOnDownTest : public MainMenuTest {
 protected:
  [[nodiscard]] bool playOnDown() const override { return true; }
};

TEST_F(MainMenuOnDownTest, PlayStartsOnTheTouchDown) {
  MainMenuWindow::Show();
  play->Press();  // a click alone does nothing here
  EXPECT_EQ(levels->state(), State::inMenu);
  // The press is sent straight to the button's pointer-down handlers, so neither a position nor a
  // frame is needed. The earlier Press stands for the click and must leave the state at inMenu.
  platform::PointerEventData e;
  platform::ExecuteEvents::Execute<platform::IPointerDownHandler>(
      &play->sceneObject(), [&](platform::IPointerDownHandler& h) { h.OnPointerDown(e); });
  EXPECT_EQ(levels->state(), State::playing);
  EXPECT_FALSE(menu->shown());
}

}  // namespace
}  // namespace testing_root
