/*
 * Lays out rectangles under an overlay canvas and checks their size, world corners and anchored
 * position against numbers worked out by hand. On that canvas world units equal screen pixels, so
 * expected corners are plain pixel coordinates. The fixture starts from a 1080 x 1920 screen at
 * scale 1. Tests that change the screen size or the canvas settings call UpdateLayout before they
 * read anything, since the scale factor and canvas size are worked out there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using platform::RectTransform;
using ui_test::UiFixture;

// Compares per axis, so a failure names the one that is off. Callers pass a looser 0.01 where a
// square-root scale or a camera projection adds rounding.
void ExpectVec(glm::vec2 actual, glm::vec2 expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
}

// At the fixture's screen size the parent spans 340..740 by 860..1060 pixels, and the literals in
// the tests below build on those edges.
class RectTransformTest : public UiFixture {
 protected:
  // A 400 x 200 parent centred on the canvas.
  RectTransform& Parent() { return Rect("Parent", {0, 0}, {400, 200}); }
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangleAndItsCorners) {
  struct Case {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    platform::Rect rect;            // local, around the pivot
    glm::vec2 worldBottomLeft;      // screen pixels (canvas centre at 540, 960)
  };
  // The size is the parent's size times the anchor span, plus sizeDelta; the rect then starts at
  // minus pivot times size. With insets: 400 - 20 = 380 wide, so x starts at -190, and the pivot
  // at 540 + 5 puts the left edge at 355.
  const Case cases[] = {
      {"point anchor at centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {490, 935}},
      {"pivot bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {550, 980}},
      {"top-right corner anchor", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {60, 40}, {-60, -40, 60, 40}, {675, 1015}},
      {"stretched, zero size delta", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {340, 860}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-20, -40}, {-190, -80, 380, 160}, {355, 880}},
      {"stretched horizontally", {0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, 0}, {0, 30}, {-200, -30, 400, 30}, {340, 930}},
  };
  RectTransform& parent = Parent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& rt = Rect(c.name, {0, 0}, {0, 0}, &parent.sceneObject());
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetAnchoredPosition(c.anchoredPosition);
    rt.SetSizeDelta(c.sizeDelta);
    EXPECT_EQ(rt.rect(), c.rect);
    auto corners = rt.GetWorldCorners();
    ExpectVec(glm::vec2(corners[0]), c.worldBottomLeft);
    ExpectVec(glm::vec2(corners[2]), c.worldBottomLeft + c.rect.size());
    ExpectVec(rt.anchoredPosition(), c.anchoredPosition);
  }
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
  RectTransform& parent = Parent();
  RectTransform& rt = Rect("Child", {0, 0}, {0, 0}, &parent.sceneObject());
  rt.SetAnchors({0, 0}, {1, 1});
  // An off-centre pivot shows that the offsets describe the edges alone: the expected corners
  // contain no pivot term.
  rt.SetPivot({0.25f, 0.75f});
  rt.SetOffsetMin({10, 20});
  rt.SetOffsetMax({-30, -40});
  EXPECT_EQ(rt.rect().size(), glm::vec2(360, 140));
  ExpectVec(rt.offsetMin(), {10, 20});
  ExpectVec(rt.offsetMax(), {-30, -40});
  // sizeDelta is offsetMax minus offsetMin: -30 - 10 = -40 and -40 - 20 = -60.
  ExpectVec(rt.sizeDelta(), {-40, -60});
  auto corners = rt.GetWorldCorners();  // parent spans 340..740 x 860..1060
  ExpectVec(glm::vec2(corners[0]), {350, 880});
  ExpectVec(glm::vec2(corners[2]), {710, 1020});

  // Point anchors: the offsets move with the size and position.
  RectTransform& p = Rect("Point", {0, 0}, {100, 100}, &parent.sceneObject());
  // The lower-left offset starts at -50 and must stay there, so the width becomes 80 + 50 = 130
  // and the height 60 + 50 = 110.
  p.SetOffsetMax({80, 60});
  ExpectVec(p.sizeDelta(), {130, 110});
  ExpectVec(p.offsetMin(), {-50, -50});
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParentsSize) {
  RectTransform& outer = Rect("Outer", {0, 0}, {0, 0});
  outer.Stretch();  // the whole canvas: 1080 x 1920
  RectTransform& panel = Rect("Panel", {0, 0}, {0, 0}, &outer.sceneObject());
  panel.SetAnchors({0, 0}, {1, 1});
  panel.SetOffsetMin({40, 40});
  panel.SetOffsetMax({-40, -40});
  RectTransform& badge = Rect("Badge", {-10, -10}, {50, 50}, &panel.sceneObject());
  badge.SetAnchors({1, 1}, {1, 1});
  badge.SetPivot({1, 1});
  ExpectVec(glm::vec2(badge.GetWorldCorners()[2]), {1080 - 40 - 10, 1920 - 40 - 10});

  // A narrower screen: the canvas keeps its height in units, the badge stays in the corner.
  platform::Screen::SetSize(540, 1200);
  canvas->UpdateLayout();
  // The scale is sqrt(540/1080 * 1200/1920), about 0.559, which makes the canvas roughly 966 x
  // 2147 units.
  const float s = canvas->scaleFactor();
  const glm::vec2 units = canvas->rectTransform().rect().size();
  ExpectVec(units * s, {540, 1200}, 0.01f);
  // The panel's inset of 40 and the badge's 10 are canvas units, so their sum must be scaled to
  // pixels.
  ExpectVec(glm::vec2(badge.GetWorldCorners()[2]), glm::vec2(540, 1200) - glm::vec2(50) * s, 0.01f);
  ExpectVec(badge.anchoredPosition(), {-10, -10});
}

TEST_F(RectTransformTest, MovingThroughThePlainTransformMovesTheAnchoredPosition) {
  RectTransform& parent = Parent();
  RectTransform& rt = Rect("Child", {0, 0}, {20, 20}, &parent.sceneObject());
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetPosition({400, 900, 0});  // world = screen pixels
  ExpectVec(rt.anchoredPosition(), {400 - 340, 900 - 860});
  // The parent grows from its centre: the child keeps its place relative to the lower-left anchor.
  parent.SetSizeDelta({600, 200});
  // Widening by 200 moves the parent's left edge from 340 to 240, and 240 + 60 gives 300. The
  // height is unchanged, so y stays at 900.
  ExpectVec(glm::vec2(rt.position()), {400 - 100, 900});
}

TEST_F(RectTransformTest, SizeAndInsetHelpers) {
  RectTransform& parent = Parent();
  RectTransform& rt = Rect("Child", {0, 0}, {0, 0}, &parent.sceneObject());
  rt.SetAnchors({0, 0}, {1, 1});
  // The anchors stay stretched over 400 units, so a width of 100 needs a sizeDelta of -300 rather
  // than 100.
  rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_FLOAT_EQ(rt.rect().width, 100);
  rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 30, 50);
  EXPECT_FLOAT_EQ(rt.rect().height, 50);
  auto corners = rt.GetWorldCorners();
  EXPECT_NEAR(corners[1].y, 1060 - 30, 1e-3);
  EXPECT_NEAR(corners[0].y, 1060 - 80, 1e-3);
  rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 40);
  EXPECT_NEAR(rt.GetWorldCorners()[2].x, 740 - 10, 1e-3);
  EXPECT_NEAR(rt.GetWorldCorners()[0].x, 740 - 50, 1e-3);
}

// The two factors combine as a geometric mean. At 1920 x 1080 they are 1.778 and 0.5625, whose
// product is 1; an arithmetic mean would give about 1.17.
TEST_F(RectTransformTest, CanvasScalesFromTheReferenceMatchingWidthAndHeightHalfway) {
  struct Case {
    int w, h;
    float scale;
  };
  const Case cases[] = {
      {1080, 1920, 1.0f},
      {540, 960, 0.5f},
      {1920, 1080, 1.0f},  // landscape: the width and height factors cancel out
      {720, 1600, std::sqrt((720.0f / 1080.0f) * (1600.0f / 1920.0f))},
      {2160, 1920, std::sqrt(2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    platform::Screen::SetSize(c.w, c.h);
    canvas->UpdateLayout();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectVec(canvas->rectTransform().rect().size(), glm::vec2(c.w, c.h) / c.scale, 0.01f);
    auto corners = canvas->rectTransform().GetWorldCorners();
    ExpectVec(glm::vec2(corners[0]), {0, 0}, 0.01f);
    ExpectVec(glm::vec2(corners[2]), {c.w, c.h}, 0.01f);
  }
  // The height factor, 1600/1920 or about 0.83, must no longer count.
  canvas->matchWidthOrHeight = 0;  // width only
  platform::Screen::SetSize(540, 1600);
  canvas->UpdateLayout();
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5f);
}

TEST_F(RectTransformTest, ScreenPointToLocalPointOnOverlayAndCameraCanvases) {
  platform::Screen::SetSize(540, 960);
  canvas->UpdateLayout();  // scale 0.5
  RectTransform& rt = Rect("Rotated", {100, 0}, {200, 100});
  rt.SetLocalRotationZ(90);
  glm::vec2 local;
  // Canvas (100, 50) is screen (270 + 50, 480 + 25); rotated 90 degrees, local y runs along -x.
  ASSERT_TRUE(platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {270 + 50, 480 + 10}, nullptr, local));
  ExpectVec(local, {20, 0});
  // These two points tell the rotated rectangle from an unrotated one: 80 units up lies within the
  // half width of 100, while 60 units right exceeds the half height of 50. Without the rotation
  // both answers would flip.
  EXPECT_TRUE(platform::RectTransformUtility::RectangleContainsScreenPoint(rt, {270 + 50, 480 + 40}, nullptr));
  EXPECT_FALSE(platform::RectTransformUtility::RectangleContainsScreenPoint(rt, {270 + 50 + 30, 480}, nullptr));

  // The same layout drawn by an orthographic camera looking along +z from the side.
  auto* camObject = engine->CreateObject("Camera");
  camObject->transform().localPosition = {10, 20, -50};
  auto* cam = camObject->AddComponent<platform::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 3;
  canvas->renderMode = platform::CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 10;
  canvas->UpdateLayout();
  // The canvas plane sits planeDistance ahead of the camera: -50 + 10.
  EXPECT_NEAR(canvas->transform().position().z, -40, 1e-4);
  ASSERT_TRUE(platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {270 + 50, 480 + 10}, cam, local));
  ExpectVec(local, {20, 0}, 0.01f);
  // Runs the conversion backwards, so the local point must land on the screen point it came from.
  glm::vec2 back = platform::RectTransformUtility::WorldToScreenPoint(cam, rt.TransformPoint({20, 0, 0}));
  ExpectVec(back, {320, 490}, 0.01f);
}

}  // namespace
