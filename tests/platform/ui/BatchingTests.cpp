#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace platform;
using ui_test::UiFixture;

class BatchingTest : public UiFixture {
 protected:
  std::vector<CanvasBatch> Build() {
    canvas->UpdateLayout();
    return BuildCanvasBatches(*canvas);
  }
};

TEST_F(BatchingTest, OrdinaryWidgetsShareOneBatchAndAForeignTextureSplitsIt) {
  for (int i = 0; i < 10; ++i) {
    UIImage* panel = Image("Panel" + std::to_string(i), {0, i * 120.0f - 600}, {600, 100});
    panel->sprite = ProceduralSprites::RoundedRect(24);
    panel->type = UIImage::Type::Sliced;
    panel->sceneObject().AddComponent<Button>();
    auto* label = Rect("Label", {0, 0}, {500, 80}, &panel->sceneObject()).sceneObject().AddComponent<UIText>();
    label->text = "Button " + std::to_string(i);
    Image("Icon", {250, 0}, {60, 60}, &panel->sceneObject())->sprite = ProceduralSprites::Star();
  }
  auto batches = Build();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].texture, UIAtlas::Instance().texture());
  // 9 quads a panel, 2 a star, 7 glyph quads a label ("Button n" without the space).
  EXPECT_EQ(batches[0].mesh.indices.size(), 10u * (9 + 1 + 7) * 6);

  // A picture of its own in the middle of the list draws between two atlas batches.
  auto tex = std::make_shared<Texture>(4, 4);
  Image("Photo", {0, 0}, {50, 50})->sprite = Sprite::FromTexture(tex);
  Image("After", {0, 0}, {50, 50});
  batches = Build();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[1].texture, tex);
  EXPECT_EQ(batches[1].mesh.indices.size(), 6u);
}

TEST_F(BatchingTest, MasksCutGeometryAndInvisibleGraphicsAreLeftOut) {
  auto& view = Rect("View", {0, 0}, {200, 200});
  view.sceneObject().AddComponent<RectMask2D>();
  Image("Inside", {0, 0}, {100, 100}, &view.sceneObject());
  Image("PartlyOut", {75, 0}, {100, 100}, &view.sceneObject());  // x 25..125: three quarters inside
  Image("Out", {500, 0}, {100, 100}, &view.sceneObject());
  Image("Clear", {0, 0}, {100, 100})->color.a = 0;
  auto* faded = Image("Faded", {0, 300}, {100, 100});
  faded->sceneObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto batches = Build();
  ASSERT_EQ(batches.size(), 1u);
  const MeshData& m = batches[0].mesh;
  glm::vec2 hi(-1e9f);
  float fadedAlpha = 1;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    if (m.positions[i].y < 250) hi = glm::max(hi, glm::vec2(m.positions[i]));
    if (m.positions[i].y > 250) fadedAlpha = m.colors[i].a;
  }
  EXPECT_FLOAT_EQ(hi.x, 100);  // cut at the mask's right edge
  EXPECT_FLOAT_EQ(fadedAlpha, 0.5f);
  // Inside, the cut one and the faded one cover their areas; the others are gone.
  float area = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    glm::vec2 a(m.positions[m.indices[i]]), b(m.positions[m.indices[i + 1]]), c(m.positions[m.indices[i + 2]]);
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  EXPECT_NEAR(area, 100 * 100 + 75 * 100 + 100 * 100, 0.5f);
}


// Fill states inside a batch: what samples only opaque white skips the texture, what is also fully
// opaque skips blending, and nothing moves past a graphic it overlaps.
TEST_F(BatchingTest, LargePlainAreasDrawUntexturedAndOnlyNonOverlappingPartsMoveEarlier) {
  auto* panel = Image("Panel", {0, 0}, {800, 600});
  panel->sprite = ProceduralSprites::RoundedRect(24);
  panel->type = UIImage::Type::Sliced;
  auto batches = Build();
  ASSERT_EQ(batches.size(), 1u);
  // The nine-slice centre is plain and opaque; the rounded edges sample the sprite.
  ASSERT_EQ(batches[0].ranges.size(), 2u);
  EXPECT_EQ(batches[0].ranges[0], (CanvasBatchRange{0, 6, false, false}));
  EXPECT_EQ(batches[0].ranges[1], (CanvasBatchRange{6, 48, true, true}));

  // A half-transparent dim over everything blends, untextured, after the panel's ranges.
  Image("Dim", {0, 0}, {1080, 1920})->color = {0, 0, 0, 0.5f};
  // A second panel beside the first (overlapping nothing but the dim) cannot move before the dim.
  auto* other = Image("Other", {0, 800}, {600, 200});
  other->sprite = ProceduralSprites::RoundedRect(24);
  other->type = UIImage::Type::Sliced;
  // A small plain image is not worth a draw of its own: it joins the textured run.
  Image("Dot", {-500, -900}, {20, 20});
  batches = Build();
  ASSERT_EQ(batches.size(), 1u);
  std::vector<std::pair<bool, bool>> states;
  for (const CanvasBatchRange& r : batches[0].ranges) states.emplace_back(r.textured, r.blended);
  const std::vector<std::pair<bool, bool>> expected = {
      {false, false}, {true, true}, {false, true}, {false, false}, {true, true}};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(batches[0].ranges.back().indexCount, 48u + 6u);  // the second panel's edges and the dot
  uint32_t next = 0;
  for (const CanvasBatchRange& r : batches[0].ranges) {
    EXPECT_EQ(r.firstIndex, next);
    next += r.indexCount;
  }
  EXPECT_EQ(next, batches[0].mesh.indices.size());
}

}  // namespace
