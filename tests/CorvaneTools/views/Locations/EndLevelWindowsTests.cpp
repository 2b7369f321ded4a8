/*
 * Drives the end-of-level windows frame by frame and reads back their texts, stars, buttons and
 * fill amounts. Two fixtures build a small scene by hand: stub controllers are declared first, the
 * root is made from them, then an inactive window is wired up under a window stack. Tests show a
 * window through its static Show or through SetShown, advance the engine, and compare what is
 * visible with the expected timing. The frame counts fit steps of 0.02 s, so 25 frames are half a
 * second. The last test works on a single view with an engine of its own.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTools/views/Locations/EndLevelWindows.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/views/Locations/RewardProgressWindow.h"
#include "CorvaneTools/views/Locations/RewardViews.h"
#include "CorvaneTools/ECSGame/Skins/SkinViewConfigs.h"
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"
#include "CorvaneTools/common/Utils.h"
#include "CorvaneTools/services/ads/X1X3EarningView.h"
#include "CorvaneTools/ui/TweenInTime.h"
#include "CorvaneTools/ui/Windows.h"
#include "tests/CorvaneTools/ECSGame/RootFixture.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace testing_root {
namespace {

using namespace CorvaneTools::ECSGame::Locations;
using platform::SceneObject;
using State = Level::State;

// Stands in for the game's level controller. The two fields are plain members so that a test can
// change the star count or the offer's odds between showings.
struct Levels : LevelBasedController {
  int stars = 3;
  float x3Chance = 0.25f;
  [[nodiscard]] int winStarsCount() const override { return stars; }
  [[nodiscard]] std::pair<bool, bool> CheckWinLose() override { return {false, false}; }
  [[nodiscard]] int32_t levelWinMoney() const override { return 50; }
  [[nodiscard]] float levelWinX3Chance() const override { return x3Chance; }
};

/// A window stack with a bare win window: three stars, the reward, the offer's title and next.
class WinWindowTest : public RootFixture {
 protected:
  // TestRoot::declare has to be set before MakeRoot, since the Levels fetched afterwards comes
  // from that list. The window's object is switched off before the component is added, so its
  // fields are filled in while it is still hidden.
  void SetUp() override {
    RootFixture::SetUp();
    TestRoot::declare = [](ControllerList& list) {
      list.Add<Levels, LevelBasedController, WinnableLocationsController, LocationsController>();
    };
    root = MakeRoot();
    levels = root->Get<Levels>();
    platform::Engine::BuildScope scope(*engine);
    SceneObject* stack = engine->CreateObject("Windows");
    SceneObject* o = SceneObject::Create("Win", stack);
    o->SetActive(false);
    window = o->AddComponent<WinLevelWindow>();
    SceneObject* stars = SceneObject::Create("Stars", o);
    // Earned is the part that lights up; the Star object around it stays active. The window gets
    // just the parent of the stars and fills its own stars list, which starsShown then reads.
    for (int i = 0; i < 3; ++i) {
      SceneObject* s = SceneObject::Create("Star", stars);
      s->AddComponent<StarView>()->starParent = SceneObject::Create("Earned", s);
    }
    window->starsParent = stars;
    SceneObject* reward = SceneObject::Create("Reward", o);
    window->rewardView = reward->AddComponent<GainedRewardView>();
    window->rewardView->rewardText = platform::UIFactory::CreateLabel(reward, "Amount", "", 40, {100, 50});
    window->xAdRewardTitle = platform::UIFactory::CreateLabel(o, "Offer", "", 40, {100, 50});
    window->buttonsParent = SceneObject::Create("Buttons", o);
    stack->AddComponent<CorvaneTools::ui::Windows>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  [[nodiscard]] int starsShown() const {
    int n = 0;
    // Reads the object's own active flag, which does not depend on whether the window above it is
    // shown.
    for (auto& s : window->stars) n += s->starParent->activeSelf() ? 1 : 0;
    return n;
  }

  TestRoot* root = nullptr;
  Levels* levels = nullptr;
  WinLevelWindow* window = nullptr;
};

TEST_F(WinWindowTest, StarsComeOneByOneAndTheButtonsAfterThem) {
  WinLevelWindow::Show();
  // Show waits before the window appears: 24 frames are 0.48 s, just short of the delay, and two
  // more make 0.52 s.
  Frames(24);
  EXPECT_FALSE(window->shown()) << "half a second of delay";
  Frames(2);
  ASSERT_TRUE(window->shown());
  // The 50 comes from the stub's levelWinMoney.
  EXPECT_EQ(window->rewardView->rewardText->text, "50");
  EXPECT_EQ(starsShown(), 0);
  EXPECT_FALSE(window->buttonsParent->activeSelf());
  // 0.2 s to the first star, then one each 0.5 s; the buttons 0.5 s after the third.
  Frames(12);
  EXPECT_EQ(starsShown(), 1);
  Frames(25);
  EXPECT_EQ(starsShown(), 2);
  Frames(25);
  EXPECT_EQ(starsShown(), 3);
  EXPECT_FALSE(window->buttonsParent->activeSelf());
  Frames(26);
  EXPECT_TRUE(window->buttonsParent->activeSelf());

  // A two-star win shows the first two only, on every new showing.
  levels->stars = 2;
  // SetShown acts without the delay of Show. Showing again has to clear the three stars left from
  // the first round, hence the check for zero before a frame has run.
  window->SetShown(false);
  window->SetShown(true);
  EXPECT_EQ(starsShown(), 0);
  // 120 frames are 2.4 s. A third star would have come at about 1.2 s, so a count of two here
  // means it was left out, not that it is late.
  Frames(120);
  EXPECT_EQ(starsShown(), 2);
}

TEST_F(WinWindowTest, AboutAQuarterOfTheShowingsOfferX3) {
  int x3 = 0;
  constexpr int kShowings = 800;
  for (int i = 0; i < kShowings; ++i) {
    // No frame runs between showing and hiding, so the multiplier is drawn and the title written
    // inside SetShown(true).
    window->SetShown(true);
    EXPECT_EQ(window->xAdRewardTitle->text, "Get x" + std::to_string(window->xRewardForAd));
    x3 += window->xRewardForAd == 3 ? 1 : 0;
    window->SetShown(false);
  }
  // The tolerance lets 160 to 240 of the 800 showings offer x3. The standard deviation of the
  // share is about 0.015, so 0.05 is a little over three of them.
  EXPECT_NEAR(static_cast<double>(x3) / kShowings, 0.25, 0.05);
  // With the chance at zero the draw has one possible result, x2.
  levels->x3Chance = 0.0f;
  window->SetShown(true);
  EXPECT_EQ(window->xAdRewardTitle->text, "Get x2");
}

TEST_F(WinWindowTest, TheCountingUpRewardEndsOnTheAmount) {
  GainedRewardView* view = window->rewardView.get();
  // The object has been inactive since SetUp, so it is activated before a routine is started on
  // the reward view inside it.
  window->sceneObject().SetActive(true);
  std::vector<std::string> shown;
  bool done = false;
  // The lambda captures nothing on purpose. A coroutine's captures live in the lambda object,
  // which is gone after this statement, while its parameters are kept in the coroutine's frame.
  // The flag is passed by reference and so must outlive the routine.
  view->StartRoutine([](GainedRewardView* v, bool& d) -> platform::Routine {
    co_await v->ShowingReward(150);
    d = true;
  }(view, done));
  // The limit of 40 frames makes a count that does not finish fail the check on done instead of
  // looping forever. The text is recorded before the frame runs, so the first entry is what
  // StartRoutine itself left in the label, which was created empty.
  for (int i = 0; i < 40 && !done; ++i) {
    shown.push_back(view->rewardText->text);
    engine->Frame();
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(view->rewardText->text, "150");
  ASSERT_GT(shown.size(), 10u);
  EXPECT_EQ(shown.front(), "0");
  // A value other than zero halfway shows that the amount climbs and does not jump at the end.
  EXPECT_NE(shown[shown.size() / 2], "0");
}

/// A progress-skin collection that gives 30 % a level and 20 % for an ad.
struct Progress : CorvaneTools::ECSGame::ProgressSkinController {
  // Starts at 50, so one level's share gives 80 and the next would give 110, which GiveProgress
  // cuts to 100.
  int32_t percents = 50;
  [[nodiscard]] float progress() const override { return static_cast<float>(percents) / 100.0f; }
  [[nodiscard]] int32_t percentsProgress() const override { return percents; }
  [[nodiscard]] int32_t skinIndToUnlock() const override { return 1; }
  [[nodiscard]] int32_t GetPercentsPerLevel() const override { return 30; }
  void GiveProgress(int32_t p) override { percents = std::min(100, percents + p); }
  void GiveAdProgress() override { GiveProgress(20); }
};

// Counts the requests for the unlock window in place of opening one.
struct CountingProgressWindow : RewardProgressWindow {
  int unlocks = 0;
  void ShowUnlockWindow() override { ++unlocks; }
};

class RewardProgressWindowTest : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    TestRoot::declare = [](ControllerList& list) {
      list.Add<Levels, LevelBasedController, WinnableLocationsController, LocationsController>();
      list.Add<Progress, CorvaneTools::ECSGame::ProgressSkinController>();
    };
    root = MakeRoot();
    platform::Engine::BuildScope scope(*engine);
    SceneObject* stack = engine->CreateObject("Windows");
    SceneObject* o = SceneObject::Create("Progress", stack);
    o->SetActive(false);
    window = o->AddComponent<CountingProgressWindow>();
    window->progressText = platform::UIFactory::CreateLabel(o, "Percent", "", 40, {100, 50});
    window->skinIco = platform::UIFactory::CreateImage(o, "Skin", {100, 100}, glm::vec4(1));
    window->skinIcoFilled = platform::UIFactory::CreateImage(o, "Filled", {100, 100}, glm::vec4(1));
    // Three skins; the one being earned is the second.
    auto* skins = engine->CreateObject("Skins")->AddComponent<CorvaneTools::ECSGame::ProgressSkinsViewConfig>();
    for (const std::string name : {"Dawn", "Dusk", "Night"}) {
      CorvaneTools::ECSGame::ProgressSkinViewConfig item;
      item.ico = std::make_shared<platform::Sprite>();
      // The sprites are empty, so their names are what the test tells them apart by.
      item.ico->name = name;
      item.icoFilled = std::make_shared<platform::Sprite>();
      item.icoFilled->name = name + " filled";
      skins->items.push_back(item);
    }
    window->nextLevelButton = platform::UIFactory::CreateButton(o, "Next", "Next", {200, 100}, glm::vec4(1));
    stack->AddComponent<CorvaneTools::ui::Windows>();
  }
  TestRoot* root = nullptr;
  CountingProgressWindow* window = nullptr;
};

TEST_F(RewardProgressWindowTest, FillsTheLevelsShareThenOffersNextAndUnlocksAtAHundred) {
  // Nothing in the test calls GiveProgress, so the step from 50 to 80 percent has to come from the
  // showing itself.
  RewardProgressWindow::Show();
  EXPECT_TRUE(window->shown()) << "at once";
  EXPECT_FALSE(window->nextLevelButton->sceneObject().activeSelf());
  EXPECT_EQ(window->progressText->text, "50%");
  ASSERT_TRUE(window->skinIco->sprite && window->skinIcoFilled->sprite) << "the skin being earned is shown";
  EXPECT_EQ(window->skinIco->sprite->name, "Dusk");
  EXPECT_EQ(window->skinIcoFilled->sprite->name, "Dusk filled");
  // Five frames are 0.1 s, a fifth of the fill, so the amount must lie strictly between 0.5 and
  // 0.8. The 25 frames after that bring it to 0.6 s, past the end.
  for (int i = 0; i < 5; ++i) engine->Frame();
  EXPECT_GT(window->skinIcoFilled->fillAmount, 0.5f);
  EXPECT_LT(window->skinIcoFilled->fillAmount, 0.8f) << "filling over half a second";
  for (int i = 0; i < 25; ++i) engine->Frame();
  EXPECT_NEAR(window->skinIcoFilled->fillAmount, 0.8f, 1e-5f);
  EXPECT_EQ(window->progressText->text, "80%");
  // The animation flag drops when the fill ends, well before the next button appears.
  EXPECT_FALSE(window->showingAnim);
  for (int i = 0; i < 55; ++i) engine->Frame();
  EXPECT_TRUE(window->nextLevelButton->sceneObject().activeSelf()) << "a second after the fill";
  EXPECT_EQ(window->unlocks, 0);

  // The next showing passes a hundred: the unlock window's turn.
  window->SetShown(false);
  window->SetShown(true);
  // This showing starts from 80, and 80 + 30 is capped at 100.
  for (int i = 0; i < 30; ++i) engine->Frame();
  EXPECT_EQ(window->progressText->text, "100%");
  EXPECT_EQ(window->unlocks, 1);
}

TEST(X1X3EarningView, ShowsBothAmountsAndReportsTheChoice) {
  platform::Engine engine(platform::EngineDef{0.02});
  platform::Engine::BuildScope scope(engine);
  SceneObject* o = engine.CreateObject("Earning");
  auto* view = o->AddComponent<CorvaneTools::services::X1X3EarningView>();
  view->x1Amount = platform::UIFactory::CreateLabel(o, "X1", "", 40, {100, 50});
  view->x3Amount = platform::UIFactory::CreateLabel(o, "X3", "", 40, {100, 50});
  std::vector<double> multipliers;
  std::vector<bool> flags;
  // The base amount is 1500 and the multiplier 3, hence $1500 and $4500. Pressing with true
  // reports the multiplier, pressing with false reports 1.
  view->Show(
      1500, [&](double m) { multipliers.push_back(m); }, std::function<void(bool)>([&](bool f) { flags.push_back(f); }), 3.0);
  EXPECT_EQ(view->x1Amount->text, "$1500");
  EXPECT_EQ(view->x3Amount->text, "$4500");
  view->OnPressed(true);
  view->OnPressed(false);
  EXPECT_EQ(multipliers, (std::vector<double>{3.0, 1.0}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));

  // The shorter forms leave the other callback unset.
  view->dollarSign = false;
  // Naming the std::function type settles which callback is meant: a bare lambda taking a double
  // can also be called with a bool, so it would convert to std::function<void(bool)> as well.
  // 20000 times 2 is 40000, written as 40K.
  view->Show(20000, std::function<void(double)>([&](double m) { multipliers.push_back(m); }), 2.0);
  EXPECT_EQ(view->x3Amount->text, "40K");
  view->OnPressed(true);
  EXPECT_EQ(multipliers.back(), 2.0);
  // Still two, so the flag callback of the first Show was dropped by the second.
  EXPECT_EQ(flags.size(), 2u);
}

}  // namespace
}  // namespace testing_root
