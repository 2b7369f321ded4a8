/*
 * Drives a DebugPanel through scripted taps, direct SetShown calls and engine frames, and checks
 * what opens, what gets built and what is logged. Small test items are registered as templates
 * under paths, and settings->itemViews names the ones the panel picks up. Tests that need other
 * items or another screen size change them before Make, which creates the panel and runs one
 * frame. Build mode, the awake counter and the game clock are global state, so SetUp or the test
 * itself puts them back.
 */
#include "CorvaneTools/devtools/DebugPanel.h"

#include <gtest/gtest.h>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/devtools/ServiceDebugItems.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/TabView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

namespace {

using CorvaneTools::devtools::DebugPanel;
using CorvaneTools::devtools::DebugPanelItemView;
using CorvaneTools::devtools::DebugPanelPlace;
using CorvaneTools::devtools::DebugPanelSettings;
using CorvaneTools::devtools::DebugPanelTabView;
using CorvaneTools::devtools::PasswordView;
using CorvaneTools::ECSGame::GameTime;
using CorvaneTools::services::BuildModeSettings;
using CorvaneTools::services::BuildModeType;

// Counts AwakePlaying over all TestItems, which lets a test tell when items are really built. It
// is global because the items are made inside template builders that know nothing of the fixture.
int g_awakes = 0;

class TestItem : public DebugPanelItemView {
 public:
  DebugPanelPlace place;
  float priority = 0;
  [[nodiscard]] DebugPanelPlace whereToShow() const override { return place; }
  [[nodiscard]] float sortPriority() const override { return priority; }
  void AwakePlaying() override { ++g_awakes; }
};

// The builder captures place and priority by value, since it runs when the template is built,
// after this call has returned. Both are set after AddComponent, so code run inside AddComponent
// would still see the defaults.
void RegisterItem(const std::string& path, DebugPanelPlace place, float priority) {
  platform::Resources::Register(path, [place, priority](platform::SceneObject& root) {
    platform::EnsureRectTransform(root).SetSizeDelta({1000, 120});
    auto* item = root.AddComponent<TestItem>();
    item->place = place;
    item->priority = priority;
  });
}

class DebugPanelTest : public ui_framework_test::UiFrameworkFixture {
 protected:
  void SetUp() override {
    UiFrameworkFixture::SetUp();
    g_awakes = 0;
    // Points at the object UseDefaults returns, so a test can go on editing the settings after
    // SetUp.
    settings = &DebugPanelSettings::UseDefaults();
    BuildModeSettings::UseDefaults()._mode = BuildModeType::Develop;
    RegisterItem("test/ItemA", {"common", "A"}, 0);
    RegisterItem("test/ItemB", {"common", "B"}, -1);
    RegisterItem("test/Logs", {"Logs", ""}, -1);
    RegisterItem("test/Stray", {"Logs", "STRAY"}, 0);
    // The order matters: ItemA comes first, so the common tab is met before Logs and wins their
    // tie. test/Stray is registered but left out, for the one test that lists it.
    settings->itemViews = {"test/ItemA", "test/Logs", "test/ItemB"};
  }
  void TearDown() override {
    UiFrameworkFixture::TearDown();
  }
  void Make() {
    panel = DebugPanel::Create(*engine);
    engine->Frame();
  }
  // A tap in the top-left corner (screen pixels from the bottom-left).
  void CornerTap(long long frame, glm::vec2 at = {50, 1900}) { input.Tap(frame, at); }
  // Gives null for a name with no tab; callers use the result unchecked only for names their
  // settings put there.
  DebugPanelTabView* Tab(const std::string& name) {
    for (auto& t : panel->shownTabs)
      if (t->tabName == name) return t.get();
    return nullptr;
  }

  DebugPanelSettings* settings = nullptr;
  DebugPanel* panel = nullptr;
};

TEST_F(DebugPanelTest, CornerTapsToggleThePanelOnlyWithinTheWindow) {
  Make();
  struct Case {
    const char* what;
    std::vector<int> frames;  // frames after now of each tap (60 a second)
    glm::vec2 at;
    bool opens;
  };
  // The last three taps decide. In the four-tap case the first three span 150 frames (2.5 s), but
  // taps 75, 150 and 170 span 95 frames, about 1.6 s, so the panel opens.
  for (const Case& c : {
           Case{"three taps in 1.9 s", {0, 57, 114}, {50, 1900}, true},
           Case{"spread over 2.5 s", {0, 75, 150}, {50, 1900}, false},
           Case{"a fourth within 2 s of the second", {0, 75, 150, 170}, {50, 1900}, true},
           Case{"at x = 0.2 of the width", {0, 10, 20}, {216, 1900}, false},
           Case{"in the bottom half", {0, 10, 20}, {50, 400}, false},
       }) {
    SCOPED_TRACE(c.what);
    // Without this, taps left from the case before could count towards this one's three.
    panel->pressTimes.clear();
    const long long start = next() + 5;
    for (int f : c.frames) CornerTap(start + f, c.at);
    RunScript();
    Frames(2);
    EXPECT_EQ(panel->shown(), c.opens);
    // Cases that opened the panel go on to close it again, so the next case starts with it shut.
    if (panel->shown()) {
      // Taps on the tab buttons that reach into the corner are theirs, however quick.
      const long long onTab = next() + 5;
      for (int f : {0, 10, 20}) CornerTap(onTab + f, {50, 1900});
      RunScript();
      Frames(2);
      EXPECT_TRUE(panel->shown()) << "the first tab's button is not part of the gesture";
      // The same gesture on a free part of the corner (below the tab bar) closes it.
      const long long again = next() + 5;
      for (int f : {0, 10, 20}) CornerTap(again + f, {50, 1660});
      RunScript();
      Frames(2);
      EXPECT_FALSE(panel->shown());
      // Still true just after the closing gesture, and false once ten more frames have run.
      EXPECT_TRUE(panel->shownRecently());
      Frames(10);
      EXPECT_FALSE(panel->shownRecently());
    }
  }
}

TEST_F(DebugPanelTest, TheClockIsPausedWhileOpenAndAPauseSetElsewhereStays) {
  Make();
  ASSERT_FALSE(GameTime::paused());
  panel->SetShown(true);
  EXPECT_TRUE(GameTime::paused());
  panel->SetShown(false);
  EXPECT_FALSE(GameTime::paused());

  // The pause is now set before the panel opens, so closing must leave it alone rather than simply
  // unpause.
  GameTime::Pause();
  panel->SetShown(true);
  panel->SetShown(false);
  EXPECT_TRUE(GameTime::paused());
  // The clock is static, and a pause left on would reach the tests that follow.
  GameTime::Unpause();
}

TEST_F(DebugPanelTest, ItemsShareTabsByNameUnderModuleHeadersAndAreBuiltOnFirstShowing) {
  Make();
  ASSERT_EQ(panel->shownTabs.size(), 2u);
  // A tab whose items come first comes first: the Logs item has priority -1, as has B.
  EXPECT_EQ(panel->shownTabs[0]->tabName, "common");
  // The tabs are already named and sorted here, so finding an item's place must not wake it.
  EXPECT_EQ(g_awakes, 0);
  panel->SetShown(true);
  panel->tabView->SetShownTab(0);
  engine->Frame();
  DebugPanelTabView* common = Tab("common");
  ASSERT_TRUE(common->built());
  ASSERT_EQ(common->items.size(), 2u);
  // B is listed last but has priority -1 against A's 0, and the lower number comes first within a
  // tab.
  EXPECT_EQ(common->items[0]->whereToShow().module, "B");
  EXPECT_EQ(common->items[1]->whereToShow().module, "A");
  std::vector<std::string> headers;
  for (auto& child : common->multipleItemsContent->children())
    if (auto* h = child->GetComponent<CorvaneTools::devtools::DebugPanelItemHeader>()) headers.push_back(h->header->text);
  EXPECT_EQ(headers, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(g_awakes, 2);
  EXPECT_FALSE(Tab("Logs")->built());

  panel->tabView->SetShownTab(1);
  engine->Frame();
  EXPECT_TRUE(Tab("Logs")->built());
  EXPECT_EQ(g_awakes, 3);
  panel->tabView->SetShownTab(0);
  panel->tabView->SetShownTab(1);
  EXPECT_EQ(g_awakes, 3);  // kept, not built again
}

TEST_F(DebugPanelTest, TabsAreOrderedByTheirFirstItemAscendingTiesInTheOrderMet) {
  RegisterItem("test/Hc", {"HC", "HC"}, 0);
  RegisterItem("test/Ecs", {"ECS", "ECS_X"}, -0.5f);
  // The largest -priority of each tab: common 1, Logs 1, HC 0, ECS 0.5.
  settings->itemViews = {"test/ItemB", "test/Logs", "test/Hc", "test/ItemA", "test/Ecs"};
  Make();
  std::vector<std::string> names;
  for (auto& t : panel->shownTabs) names.push_back(t->tabName);
  // Ascending by that number gives 0, 0.5, 1, 1. common and Logs tie, and common is met first
  // through ItemB at the head of the list.
  EXPECT_EQ(names, (std::vector<std::string>{"HC", "ECS", "common", "Logs"}));
}

TEST_F(DebugPanelTest, OnALandscapeScreenThePanelTurnsOnceToFillItAndKeepsItsClipping) {
  // Set before Make so that the panel is created on a landscape screen.
  platform::Screen::SetSize(1920, 1080);
  Make();
  panel->SetShown(true);
  Frames(1);
  platform::RectTransform& menu = platform::EnsureRectTransform(*panel->debugMenuParent);
  // The menu's own up axis after its rotation: a quarter turn sends it to x = -1, no turn or a
  // half turn leaves x at 0.
  const glm::vec3 up = menu.localRotation * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.x, -1, 1e-4f) << "a quarter turn";
  auto* panelCanvas = panel->sceneObject().GetComponent<platform::Canvas>();
  ASSERT_NE(panelCanvas, nullptr);
  const platform::Rect panelArea = panelCanvas->rectTransform().rect();
  // The sides are swapped because the turned menu's x axis runs along the panel's height.
  EXPECT_FLOAT_EQ(menu.sizeDelta().x, panelArea.height);
  EXPECT_FLOAT_EQ(menu.sizeDelta().y, panelArea.width);
  // A second showing that turned the menu again would make a half turn, and up.x would be 0.
  panel->SetShown(false);
  panel->SetShown(true);
  EXPECT_NEAR((menu.localRotation * glm::vec3(0, 1, 0)).x, -1, 1e-4f) << "turned only once";
  panel->tabView->SetShownTab(0);
  Frames(1);
  const auto masks = Tab("common")->sceneObject().GetComponentsInChildren<platform::RectMask2D>(true);
  // With no masks the loop below would pass without checking anything.
  ASSERT_FALSE(masks.empty());
  for (auto* mask : masks)
    EXPECT_TRUE(mask->enabled()) << "a scrolled list stays clipped under the tab bar";
}

TEST_F(DebugPanelTest, ABuildModeChosenInThePanelNeverLocksItsUserOut) {
  Make();
  panel->SetShown(true);
  auto* modes = canvasObject->AddComponent<CorvaneTools::devtools::BuildModesDebugView>();
  modes->SetMode(BuildModeType::Release);
  // Reopening is the real check: outside Develop a panel without a password stays shut, yet a mode
  // picked from the panel itself must not have that effect.
  panel->SetShown(false);
  panel->SetShown(true);
  EXPECT_TRUE(panel->shown()) << "no password ships: the pad could never be passed";
  EXPECT_FALSE(panel->passwordView->sceneObject().activeSelf());
}

TEST_F(DebugPanelTest, AWholeTabItemSharingItsTabIsReportedAndDisabledModulesAreLeftOut) {
  settings->itemViews = {"test/Logs", "test/Stray", "test/ItemA"};
  settings->disabledModules = {"A"};
  ui_framework_test::LogCapture log;
  Make();
  // Only Logs remains, as the one listed item of the common tab belongs to the disabled module A.
  ASSERT_EQ(panel->shownTabs.size(), 1u);
  panel->SetShown(true);
  engine->Frame();
  EXPECT_TRUE(log.Has("Debug panel tab Logs should have only one tab, but has test/Logs, test/Stray"));
  ASSERT_EQ(Tab("Logs")->items.size(), 1u);
}

TEST_F(DebugPanelTest, OutsideDevelopThePadGuardsThePanel) {
  BuildModeSettings::UseDefaults()._mode = BuildModeType::Test;
  {
    // No password configured: the panel stays shut, said once.
    ui_framework_test::LogCapture log;
    Make();
    panel->SetShown(true);
    // The second attempt must not add a second warning.
    panel->SetShown(true);
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(log.Count(platform::LogType::Warning), 1u);
    // Removes this panel so that the next Make starts afresh with a password set.
    engine->DestroyImmediate(&panel->sceneObject());
  }
  settings->password = 4711;
  Make();
  struct Case {
    std::vector<int> digits;
    bool staysOpen;
  };
  // The third case holds the right digits one place late, so an entry counts only in full and in
  // order.
  for (const Case& c : {Case{{4, 7, 1, 1}, true}, Case{{4, 7, 1, 2}, false}, Case{{1, 4, 7, 1}, false}}) {
    panel->SetShown(false);
    ui_framework_test::LogCapture log;
    panel->SetShown(true);
    // The pad is asked for on each opening, also after the first case was let in.
    ASSERT_TRUE(panel->passwordView->sceneObject().activeSelf());
    for (size_t i = 0; i < c.digits.size(); ++i) {
      panel->passwordView->OnDigitPressed(c.digits[i]);
      // Looked at only while digits are still missing, because the last one closes the pad, right
      // or wrong.
      if (i + 1 < c.digits.size()) {
        EXPECT_EQ(panel->passwordView->dots->text.find('4'), std::string::npos);
      }
    }
    EXPECT_FALSE(panel->passwordView->sceneObject().activeSelf());
    EXPECT_EQ(panel->shown(), c.staysOpen);
    // Neither a right nor a wrong entry may write the password to the log.
    for (auto& m : log.messages) EXPECT_EQ(m.text.find("4711"), std::string::npos);
  }
  EXPECT_TRUE(PasswordView::SameDigits("0042", "0042"));
  // Compared as text: both would be 42 as numbers, but the leading zeros count.
  EXPECT_FALSE(PasswordView::SameDigits("0042", "042"));
}

TEST(DebugPanelNumbers, FieldsReadDecimalCommasAndRefuseFractionsForIntegers) {
  float f = 0;
  EXPECT_TRUE(CorvaneTools::devtools::TryParseFloat("1,5", f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(CorvaneTools::devtools::TryParseFloat(" -2.25 ", f));
  EXPECT_EQ(f, -2.25f);
  // Well formed, but beyond the largest float, about 3.4e38.
  EXPECT_FALSE(CorvaneTools::devtools::TryParseFloat("1e40", f));
  EXPECT_FALSE(CorvaneTools::devtools::TryParseFloat("1.5x", f));
  int i = 0;
  EXPECT_TRUE(CorvaneTools::devtools::TryParseInt("+42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(CorvaneTools::devtools::TryParseInt("1.5", i));
  EXPECT_FALSE(CorvaneTools::devtools::TryParseInt("", i));
  // The refused texts before this left the earlier value in place.
  EXPECT_EQ(i, 42);
}

}  // namespace
