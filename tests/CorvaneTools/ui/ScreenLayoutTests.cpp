/*
 * Checks how the layout components react to the screen: safe area margins, notch insets, shrinking
 * to fit, following an orientation template and rebuilding nested layout groups. Tests set the
 * static Screen and SystemInfo values first, then add components or run a frame, and read the
 * resulting rectangles. Notch sizes are in screen pixels and most rectangles in canvas units, so
 * expected values are often scaled by canvas height over screen height.
 */
#include <gtest/gtest.h>

#include "CorvaneTools/ui/FillParentRect.h"
#include "CorvaneTools/ui/NestedLayoutsUpdater.h"
#include "CorvaneTools/ui/OrientationFromRect.h"
#include "CorvaneTools/ui/SafeRect.h"
#include "CorvaneTools/ui/ScaleDownToFitInParent.h"
#include "CorvaneTools/ui/ScreenSettings.h"
#include "CorvaneTools/ui/UIUtils.h"
#include "platform/render/Camera.h"
#include "platform/ui/LayoutGroup.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

namespace {

using namespace CorvaneTools::ui;
using platform::Screen;
using platform::UIFactory;
using ui_framework_test::UiFrameworkFixture;

void ExpectNear(glm::vec2 a, glm::vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

class ScreenLayoutTest : public UiFrameworkFixture {
 protected:
  void TearDown() override {
    // The device model is static, and a phone left set here would give its notch to later tests.
    platform::SystemInfo::SetDeviceModel("Desktop");
    UiFrameworkFixture::TearDown();
  }
  /// An iPhone X sized screen with the canvas matching its height: 1920 canvas units tall.
  void NotchedPhone() {
    platform::SystemInfo::SetDeviceModel("iPhone10,3");
    Screen::SetSize(1125, 2436);
    // Matching the height alone makes one pixel 1920 / 2436, about 0.788 canvas units, whatever
    // the width.
    canvas->matchWidthOrHeight = 1;
    // Applies the new size and match at once, so rectangles can be read without running a frame.
    canvas->UpdateLayout();
  }
};

TEST_F(ScreenLayoutTest, MarginsComeFromTheSafeAreaAndTheDeviceTable) {
  Screen::SetSize(1000, 2000);
  Screen::SetSafeArea(platform::Rect{10.4f, 60.6f, 970.0f, 1860.0f});  // x 10.4..980.4, y 60.6..1920.6
  ScreenMargins m = ScreenSettings::margins();
  // The order is top, bottom, left, right, rounded to the nearest pixel: 2000 - 1920.6 = 79.4
  // gives 79, 60.6 gives 61, 10.4 gives 10 and 1000 - 980.4 = 19.6 gives 20.
  EXPECT_EQ(m, (ScreenMargins{79, 61, 10, 20}));
  platform::SystemInfo::SetDeviceModel("HUAWEI EML-L29");
  // The device table's 100 is used over the 79 from the safe area, while the bottom margin still
  // comes from the safe area.
  EXPECT_EQ(ScreenSettings::margins().topMargin, 100);
  EXPECT_EQ(ScreenSettings::notchHeight(), 100);
  EXPECT_EQ(ScreenSettings::margins().bottomMargin, 61);
  EXPECT_EQ(ScreenSettings::hardcodedNotchSize().size(), 10u);
}

TEST_F(ScreenLayoutTest, SafeRectInsetsTheNotchSideForTheOrientation) {
  NotchedPhone();
  auto* safe = platform::EnsureRectTransform(*engine->CreateObject("Safe", canvasObject)).sceneObject().AddComponent<SafeRect>();
  auto& rt = *safe->rect;
  // Read before any frame, so adding the component must already apply the inset. It is negative
  // because offsetMax measures from the parent's top edge and the rectangle ends below it.
  EXPECT_NEAR(rt.offsetMax().y, -90.0f * 1920.0f / 2436.0f, 1e-3);  // about 70.9
  EXPECT_NEAR(-rt.offsetMax().y, 70.9f, 0.05f);
  ExpectNear(rt.offsetMin(), {0, 0});
  EXPECT_NEAR(rt.rect().height, 1920.0f - 70.94f, 0.01f);

  // Turned: the canvas and the orientation change, and the next frame applies the new side.
  Screen::SetSize(2436, 1125);
  Screen::SetOrientation(platform::ScreenOrientation::LandscapeLeft);
  engine->Frame();
  // The scale is taken from the canvas as it is after the turn; with a height of 1920 units, n is
  // 90 * 1920 / 1125 = 153.6.
  const float n = 90.0f * canvas->rectTransform().rect().height / 1125.0f;
  EXPECT_NEAR(rt.offsetMin().x, n, 1e-3);
  // The inset at the top from the upright position must be cleared, not kept beside the new one.
  ExpectNear(rt.offsetMax(), {0, 0});
  Screen::SetOrientation(platform::ScreenOrientation::LandscapeRight);
  engine->Frame();
  // The notch is now on the right, so the inset moves to offsetMax with a minus sign.
  EXPECT_NEAR(rt.offsetMax().x, -n, 1e-3);
  EXPECT_EQ(safe->shownOrientation, platform::ScreenOrientation::LandscapeRight);
}

TEST_F(ScreenLayoutTest, NotchStripAndTopShift) {
  NotchedPhone();
  auto& panel = UIFactory::CreateRect(canvasObject, "Panel", {600, 400});
  auto* strip = engine->CreateObject("Strip", &panel.sceneObject())->AddComponent<NotchRect>();
  strip->additionalHeight = 10;
  // The extra height was set after the component was added, so it is applied by hand.
  strip->Apply();
  // The strip takes the notch's 90 as it is, without the scaling used for the insets.
  EXPECT_FLOAT_EQ(strip->rect->rect().height, 100);  // 90 + 10, at the top of the panel
  // Corner 1 is the top left one, so this compares the two top edges.
  EXPECT_NEAR(strip->rect->GetWorldCorners()[1].y, panel.GetWorldCorners()[1].y, 1e-3);

  auto* shift = engine->CreateObject("Shift", canvasObject)->AddComponent<TopShiftForNotch>();
  engine->Frame();
  EXPECT_NEAR(shift->rect->offsetMax().y, -90.0f * 1920.0f / 2436.0f, 1e-3);
  ExpectNear(shift->rect->offsetMin(), {0, 0});
}

TEST_F(ScreenLayoutTest, ScaleDownToFitShrinksOnlyWhatSticksOut) {
  auto& parent = UIFactory::CreateRect(canvasObject, "Parent", {400, 400});
  // Its right edge is at 50 + 100 = 150 and its top at 50 + 50 = 100, both within the parent's 200
  // from the centre, so it keeps its size.
  auto& inside = UIFactory::CreateRect(&parent.sceneObject(), "Inside", {200, 100}, {50, 50});
  auto* keep = inside.sceneObject().AddComponent<ScaleDownToFitInParent>();
  // Its left edge is at 100 - 300 = -200, exactly on the parent's edge, but its right edge is at
  // 400. The right side alone decides the scale.
  auto& wide = UIFactory::CreateRect(&parent.sceneObject(), "Wide", {600, 100}, {100, 0});
  auto* shrink = wide.sceneObject().AddComponent<ScaleDownToFitInParent>();
  engine->Frame();
  EXPECT_FLOAT_EQ(keep->FitScale(), 1.0f);
  EXPECT_FLOAT_EQ(inside.localScale.x, 1.0f);
  // Right side: (200 - 100) / 300 of room over need.
  EXPECT_FLOAT_EQ(wide.localScale.x, 100.0f / 300.0f);
  // Asked again after shrinking, it gives the same third, so the measurement must ignore the scale
  // already applied. Otherwise the shrunken rectangle would seem to fit and grow back.
  EXPECT_FLOAT_EQ(shrink->FitScale(), wide.localScale.y);
}

TEST_F(ScreenLayoutTest, FillAndOrientationTemplates) {
  auto& parent = UIFactory::CreateRect(canvasObject, "Parent", {400, 300});
  auto* child = engine->CreateObject("Child", &parent.sceneObject());
  auto& crt = platform::EnsureRectTransform(*child);
  crt.SetSizeDelta({10, 10});
  // Size and scale start out wrong, so the component has to correct both, and does so when added,
  // before any frame.
  crt.localScale = glm::vec3(3.0f);
  child->AddComponent<FillParentRect>();
  EXPECT_EQ(crt.rect().size(), glm::vec2(400, 300));
  EXPECT_EQ(crt.localScale, glm::vec3(1.0f));

  auto& tall = UIFactory::CreateRect(canvasObject, "TallLayout", {500, 800}, {0, 100});
  auto& wide = UIFactory::CreateRect(canvasObject, "WideLayout", {900, 300}, {0, -100});
  auto& own = UIFactory::CreateRect(canvasObject, "Follower", {1, 1});
  auto* follow = own.sceneObject().AddComponent<OrientationFromRect>();
  follow->vertical = &tall;
  follow->horizontal = &wide;
  engine->Frame();
  EXPECT_EQ(own.sizeDelta(), glm::vec2(500, 800));
  // Now wider than tall, so the horizontal template takes over; its position is copied along with
  // its size.
  Screen::SetSize(1920, 1080);
  engine->Frame();
  EXPECT_EQ(own.sizeDelta(), glm::vec2(900, 300));
  EXPECT_EQ(own.anchoredPosition(), glm::vec2(0, -100));
}

TEST_F(ScreenLayoutTest, UiUtilsFindTheRootCanvasAndItsCamera) {
  // Two levels below the canvas, so looking at the direct parent would not be enough.
  auto& deep = UIFactory::CreateRect(&UIFactory::CreateRect(canvasObject, "A").sceneObject(), "B");
  EXPECT_EQ(UIUtils::GetRootCanvas(deep), canvas);
  EXPECT_EQ(UIUtils::GetUICamera(deep), platform::Camera::main());
  auto* cam = engine->CreateObject("Cam")->AddComponent<platform::Camera>();
  // The canvas's own camera takes precedence; the main camera above was used while none was set.
  canvas->worldCamera = cam;
  EXPECT_EQ(UIUtils::GetUICamera(deep), cam);
  auto* img = UIFactory::CreateImage(canvasObject, "Img", {10, 10}, {1, 1, 1, 1});
  UIUtils::SetAlpha(*img, 0.25f);
  EXPECT_FLOAT_EQ(UIUtils::GetAlpha(*img), 0.25f);
}

TEST_F(ScreenLayoutTest, NestedLayoutsUpdaterOnALayoutGroupLaysOutOnceWhenShown) {
  // Sits beside a layout group and counts how often it is switched. Enables minus disables is 1
  // when it ends up on, however many times it was toggled.
  struct Counter : platform::Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
  };
  // A column of one row of two cells; the column and the row each carry an updater beside their group.
  auto& column = UIFactory::CreateRect(canvasObject, "Column", {600, 400});
  // Built while inactive, so the updaters first run when the whole tree is in place.
  column.sceneObject().SetActive(false);
  column.sceneObject().AddComponent<platform::VerticalLayoutGroup>();
  auto* columnCounter = column.sceneObject().AddComponent<Counter>();
  column.sceneObject().AddComponent<NestedLayoutsUpdater>();
  auto& row = UIFactory::CreateRect(&column.sceneObject(), "Row");
  row.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  auto* rowCounter = row.sceneObject().AddComponent<Counter>();
  row.sceneObject().AddComponent<NestedLayoutsUpdater>();
  auto& left = UIFactory::CreateRect(&row.sceneObject(), "Left");
  auto& right = UIFactory::CreateRect(&row.sceneObject(), "Right");

  // Started just before activation, so only errors from that step are counted.
  ui_framework_test::LogCapture log;
  column.sceneObject().SetActive(true);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(row.sceneObject().activeInHierarchy());
  for (Counter* c : {columnCounter, rowCounter}) {
    EXPECT_TRUE(c->isActiveAndEnabled());
    // The row may be switched several times, so the balance is checked for both and the exact
    // count for the column alone.
    EXPECT_EQ(c->enables - c->disables, 1);
  }
  EXPECT_EQ(columnCounter->enables, 1) << "the updater must not switch its own object off and on";
  // Laid out at once, before any frame: the row fills the column and the cells share the row.
  EXPECT_FLOAT_EQ(row.rect().width, 600.0f);
  // Two cells share the row's 600 units equally.
  EXPECT_FLOAT_EQ(left.rect().width, 300.0f);
  EXPECT_FLOAT_EQ(right.rect().width, 300.0f);
  EXPECT_NEAR(right.GetWorldCorners()[0].x - left.GetWorldCorners()[0].x, 300.0f, 1e-3);

  // Called from outside, every group below and at the root is switched and rebuilt.
  NestedLayoutsUpdater::Do(column.sceneObject());
  // A call from outside also switches the root off and on once, taking its count from 1 to 2.
  EXPECT_EQ(columnCounter->enables, 2);
  for (Counter* c : {columnCounter, rowCounter}) EXPECT_EQ(c->enables - c->disables, 1);
  EXPECT_TRUE(row.sceneObject().activeInHierarchy());
}

}  // namespace
