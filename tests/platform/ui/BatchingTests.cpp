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

}  // namespace
