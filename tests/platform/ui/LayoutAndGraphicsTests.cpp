/*
 * Checks layout results and generated meshes by number, without drawing anything. The layout tests
 * build a small tree under the fixture's canvas, run UpdateLayout and compare world corners and
 * sizes with sums done by hand. The graphics tests ask an image or a text for its mesh directly
 * and measure it with the area and bounds helpers, so a fill or slice is judged by what it covers
 * rather than by its exact vertices.
 */
#include <gtest/gtest.h>

#include "platform/core/Utf.h"

#include <cmath>

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UIText.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace platform;
using ui_test::UiFixture;

// Adds up half the absolute cross product of each triangle's edges, so winding does not matter.
// Overlapping triangles count twice, which makes a mesh that covers a part twice fail the area
// checks. An empty mesh gives 0.
float Area(const VertexHelper& vh) {
  float a = 0;
  for (size_t i = 0; i + 2 < vh.indices.size(); i += 3) {
    glm::vec2 p0(vh.vertices[vh.indices[i]].position), p1(vh.vertices[vh.indices[i + 1]].position),
        p2(vh.vertices[vh.indices[i + 2]].position);
    a += std::abs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
  }
  return a;
}

// For an empty mesh the start values survive and the result is inside out, so callers need at
// least one vertex.
platform::Rect Bounds(const VertexHelper& vh) {
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (auto& v : vh.vertices) {
    lo = glm::min(lo, glm::vec2(v.position));
    hi = glm::max(hi, glm::vec2(v.position));
  }
  return platform::Rect::MinMax(lo, hi);
}

class LayoutTest : public UiFixture {
 protected:
  // The preferred width of 100 is there to show that a group which expands widths overrides it.
  // The size given matters only where the group leaves the child alone.
  RectTransform& Child(SceneObject* parent, const char* name, float minH, float prefH, float flexH, glm::vec2 size = {50, 50}) {
    RectTransform& rt = Rect(name, {0, 0}, size, parent);
    auto* le = rt.sceneObject().AddComponent<LayoutElement>();
    le->minHeight = minH;
    le->preferredHeight = prefH;
    le->flexibleHeight = flexH;
    le->preferredWidth = 100;
    return rt;
  }
  // World corners run from the bottom left to the top left, so index 0 gives left and bottom and
  // index 1 gives the top.
  static float Top(const RectTransform& rt) { return rt.GetWorldCorners()[1].y; }
  static float Bottom(const RectTransform& rt) { return rt.GetWorldCorners()[0].y; }
  static float Left(const RectTransform& rt) { return rt.GetWorldCorners()[0].x; }
};

TEST_F(LayoutTest, VerticalGroupSharesHeightByMinimumPreferredAndFlexibleSizes) {
  // A 400 x 1000 column (screen y 460..1460) with padding 10/20 and spacing 5.
  RectTransform& col = Rect("Column", {0, 0}, {400, 1000});
  auto* group = col.sceneObject().AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 20, 20};
  group->spacing = 5;
  // Off, so that spare height goes by the children's own flexibility and A, with 0, stays at its
  // preferred 200.
  group->childForceExpandHeight = false;
  RectTransform& a = Child(&col.sceneObject(), "A", 100, 200, 0);
  RectTransform& b = Child(&col.sceneObject(), "B", 50, 100, 1);
  RectTransform& c = Child(&col.sceneObject(), "C", 0, 100, 3);
  RectTransform& ignored = Child(&col.sceneObject(), "Ignored", 0, 500, 0);
  ignored.sceneObject().GetComponent<LayoutElement>()->ignoreLayout = true;
  canvas->UpdateLayout();

  // Preferred total 400 + spacing 10 + padding 40 = 450; 550 spare over flexibility 4.
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(col, 1), 450);
  EXPECT_FLOAT_EQ(a.rect().height, 200);
  // One share is 550 / 4 = 137.5; B takes one and C three. Check: 200 + 237.5 + 512.5 + 10 + 40 =
  // 1000.
  EXPECT_FLOAT_EQ(b.rect().height, 100 + 137.5f);
  EXPECT_FLOAT_EQ(c.rect().height, 100 + 412.5f);
  EXPECT_NEAR(Top(a), 1460 - 20, 1e-3);
  EXPECT_NEAR(Top(b), Bottom(a) - 5, 1e-3);
  EXPECT_NEAR(Bottom(c), 460 + 20, 1e-2);
  // Widths: controlled and expanded over the inner width.
  EXPECT_FLOAT_EQ(a.rect().width, 380);
  // The column is centred on x 540, so its left edge is at 540 - 200 = 340.
  EXPECT_NEAR(Left(a), 340 + 10, 1e-3);
  EXPECT_EQ(ignored.rect().height, 50);  // untouched

  // Too little room: sizes go from the minimum towards the preferred by the same fraction.
  col.SetSizeDelta({400, 325});  // minimum 200, preferred 450 in all: halfway
  canvas->UpdateLayout();
  // The minimum total is 150 + 10 + 40 = 200, so the fraction is (325 - 200) / (450 - 200) = 0.5,
  // and A gets 100 + 0.5 * (200 - 100) = 150.
  EXPECT_FLOAT_EQ(a.rect().height, 150);
  EXPECT_FLOAT_EQ(b.rect().height, 75);
  EXPECT_FLOAT_EQ(c.rect().height, 50);
}

TEST_F(LayoutTest, HorizontalGroupAlignsChildrenItDoesNotSize) {
  RectTransform& row = Rect("Row", {0, 0}, {600, 200});
  auto* group = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
  // With control off the children keep their own sizes and the group only places them.
  group->childControlWidth = group->childControlHeight = false;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::MiddleRight;
  group->spacing = 10;
  RectTransform& a = Rect("A", {0, 0}, {100, 40}, &row.sceneObject());
  RectTransform& b = Rect("B", {0, 0}, {150, 80}, &row.sceneObject());
  // An inactive child must take neither width nor spacing; counted in, it would add 510 to the
  // 260.
  Rect("Hidden", {0, 0}, {500, 80}, &row.sceneObject()).sceneObject().SetActive(false);
  canvas->UpdateLayout();
  // 260 wide in all, right-aligned in 240..840, each centred vertically on 960.
  EXPECT_NEAR(Left(a), 840 - 260, 1e-3);
  EXPECT_NEAR(Left(b), 840 - 150, 1e-3);
  EXPECT_NEAR(a.GetWorldCorners()[0].y, 960 - 20, 1e-3);
  EXPECT_NEAR(b.GetWorldCorners()[0].y, 960 - 40, 1e-3);
  EXPECT_EQ(b.rect().size(), glm::vec2(150, 80));

  // A content-size fitter wraps a group around its children.
  auto* fitter = row.sceneObject().AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  canvas->UpdateLayout();
  EXPECT_FLOAT_EQ(row.rect().width, 260);
}

using GraphicsTest = UiFixture;

TEST_F(GraphicsTest, FilledImagesCoverTheirFractionOfTheRectangle) {
  UIImage* img = Image("Fill", {0, 0}, {200, 100});
  img->type = UIImage::Type::Filled;
  struct Case {
    UIImage::FillMethod method;
    int origin;
    float amount;
    float area;
    platform::Rect bounds;
  };
  // Bounds are x, y, width and height about the centre of the 200 x 100 image. Radial fills
  // measure the angle as if the rectangle were square: an eighth of a turn from the top ends at
  // the corner (100, 50), giving a triangle of 100 * 50 / 2 = 2500. A true 45 degrees would end at
  // (50, 50) and cover only 1250.
  const Case cases[] = {
      {UIImage::FillMethod::Horizontal, 0, 0.25f, 5000, {-100, -50, 50, 100}},
      {UIImage::FillMethod::Horizontal, 1, 0.25f, 5000, {50, -50, 50, 100}},
      {UIImage::FillMethod::Vertical, 1, 0.5f, 10000, {-100, 0, 200, 50}},
      {UIImage::FillMethod::Radial360, 0, 0.5f, 10000, {-100, -50, 100, 100}},  // clockwise from the bottom: the left half
      {UIImage::FillMethod::Radial360, 2, 0.125f, 2500, {0, 0, 100, 50}},      // one corner triangle, top right
      {UIImage::FillMethod::Radial360, 0, 1.0f, 20000, {-100, -50, 200, 100}},
      {UIImage::FillMethod::Horizontal, 0, 0.0f, 0, {}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output; the last digit is the amount in eighths, so 0.25 shows
    // as 2.
    SCOPED_TRACE(static_cast<int>(c.method) * 100 + c.origin * 10 + static_cast<int>(c.amount * 8));
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    VertexHelper vh;
    img->PopulateMesh(vh);
    EXPECT_NEAR(Area(vh), c.area, 0.5f);
    // An amount of 0 yields no area, and bounds have no meaning then.
    if (c.area > 0) {
      platform::Rect b = Bounds(vh);
      EXPECT_NEAR(b.x, c.bounds.x, 1e-3);
      EXPECT_NEAR(b.y, c.bounds.y, 1e-3);
      EXPECT_NEAR(b.width, c.bounds.width, 1e-3);
      EXPECT_NEAR(b.height, c.bounds.height, 1e-3);
    }
  }
}

TEST_F(GraphicsTest, SlicedPanelsKeepTheirCornersAndShrinkThemWhenSmall) {
  UIImage* img = Image("Panel", {0, 0}, {300, 200});
  img->sprite = ProceduralSprites::RoundedRect(30);  // borders of 31 px
  img->type = UIImage::Type::Sliced;
  VertexHelper vh;
  img->PopulateMesh(vh);
  // A three by three grid of pieces with four vertices apiece, none shared.
  ASSERT_EQ(vh.vertices.size(), 9u * 4u);
  EXPECT_FLOAT_EQ(vh.vertices[0].position.x, -150);
  EXPECT_FLOAT_EQ(vh.vertices[3].position.x, -150 + 31);  // the bottom-left corner piece
  EXPECT_NEAR(Area(vh), 300 * 200, 0.5f);

  // Two borders of 31 need 62 but the width is 40, so each shrinks to 20 and the first piece ends
  // at -20 + 20 = 0.
  img->rectTransform().SetSizeDelta({40, 200});
  vh.Clear();
  img->PopulateMesh(vh);
  EXPECT_NEAR(Area(vh), 40 * 200, 0.5f);
  EXPECT_FLOAT_EQ(vh.vertices[3].position.x, 0);  // corners shrink to meet in the middle
}

TEST_F(GraphicsTest, TextWrapsBreaksAlignsAndFits) {
  UIText* t = Rect("Label", {0, 0}, {400, 300}).sceneObject().AddComponent<UIText>();
  t->fontSize = 40;
  t->text = "one two three four five six seven";
  const auto& wrapped = t->GetLayout();
  ASSERT_GE(wrapped.lines.size(), 2u);
  for (auto& l : wrapped.lines) EXPECT_LE(l.width, 400.01f);
  // Every glyph lies inside the rectangle and is drawn.
  platform::Rect b = Bounds(wrapped.mesh);
  EXPECT_GE(b.x, -200);
  EXPECT_LE(b.x + b.width, 200);
  EXPECT_LE(b.y + b.height, 150.5f);  // glyphs snap to whole pixels
  EXPECT_EQ(wrapped.mesh.vertices.size(), 4u * 27u);  // 27 letters, spaces draw nothing

  t->text = "a\nb\nc";
  EXPECT_EQ(t->GetLayout().lines.size(), 3u);

  // Centred: the line's middle is the rectangle's middle.
  t->text = "centre";
  // Line positions are measured from the rectangle's centre, so a centred line has its middle at 0
  // on both axes.
  t->alignment = TextAnchor::MiddleCenter;
  const auto& centred = t->GetLayout();
  EXPECT_NEAR(centred.lines[0].x + centred.lines[0].width * 0.5f, 0, 0.01f);
  EXPECT_NEAR((centred.lines[0].top + centred.lines[0].bottom) * 0.5f, 0, 0.01f);

  // Best fit shrinks a long single line until it fits the width.
  t->text = "a rather long caption that cannot fit";
  // Without wrapping, a smaller font is the only way to make the line fit.
  t->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = 80;
  const auto& fitted = t->GetLayout();
  EXPECT_LT(fitted.fontSize, 40);
  EXPECT_LE(fitted.lines[0].width, 400.01f);
  // The preferred width is not limited by the rectangle, so it stays above 400 even though the
  // fitted line is narrower.
  EXPECT_GT(LayoutUtility::GetPreferredSize(t->rectTransform(), 0), 400);

  // Invalid UTF-8 never breaks the layout.
  t->text = std::string("ok\xff\xc3", 4);
  // The byte ff can never occur in UTF-8, and c3 opens a two-byte sequence that the string cuts
  // off. Each becomes one replacement character, so the four bytes give four characters.
  EXPECT_EQ(platform::DecodeUtf8(t->text), U"ok\uFFFD\uFFFD");
  EXPECT_EQ(t->GetLayout().chars.size(), 4u);
}

}  // namespace
