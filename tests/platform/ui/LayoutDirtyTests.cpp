/*
 * Checks when a canvas lays itself out again and when it leaves the old layout standing. The tests
 * mostly write plain public fields, which notify nobody, so the canvas has to notice a change by
 * comparing its state, and its pass counter shows whether it did. Layout is pulled by an explicit
 * update, a renderer rebuild, a rectangle query or the cast of a moving pointer; a mere frame does
 * not cause it. The hash behind the comparison is tested by itself, as is a graphic whose state it
 * cannot see.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIText.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace platform;
using ui_test::UiFixture;

// A vertical list of two rows, a label in the first, a faded group around the second.
class LayoutDirty : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    list = &Rect("List", {0, 0}, {600, 800});
    group = list->sceneObject().AddComponent<VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    // Rows keep their own height, so the setter in the tests really changes the layout instead of
    // being overwritten by the group.
    group->childControlHeight = false;
    first = Image("First", {0, 0}, {600, 100}, &list->sceneObject());
    second = Image("Second", {0, 0}, {600, 100}, &list->sceneObject());
    fade = second->sceneObject().AddComponent<CanvasGroup>();
    label = Rect("Label", {0, 0}, {500, 80}, &first->sceneObject()).sceneObject().AddComponent<UIText>();
    label->text = "Ahoy";
    // Uses up the pass that building the tree calls for, so that tests start from a settled
    // canvas.
    canvas->UpdateLayout();
  }
  /// Whether the next update runs a layout pass.
  bool Passes() {
    // Asking also runs the pass, so a second call with no change in between returns false.
    const uint64_t before = canvas->layoutPasses();
    canvas->UpdateLayout();
    return canvas->layoutPasses() != before;
  }

  RectTransform* list = nullptr;
  VerticalLayoutGroup* group = nullptr;
  UIImage *first = nullptr, *second = nullptr;
  CanvasGroup* fade = nullptr;
  UIText* label = nullptr;
};

TEST_F(LayoutDirty, AStaticCanvasRunsNoPassAndEveryKindOfChangeRunsOne) {
  EXPECT_FALSE(Passes());
  EXPECT_FALSE(Passes());
  // The changes pile up on the same tree and run in this order: the row must be deactivated before
  // activating it is a change at all.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"text", [&] { label->text = "Ahoy!"; }},
      {"font size", [&] { label->fontSize = 30; }},
      {"size through the setter", [&] { first->rectTransform().SetSizeDelta({600, 140}); }},
      {"anchors", [&] { list->SetAnchors({0, 0}, {1, 1}); }},
      {"scale field", [&] { second->rectTransform().localScale = glm::vec3(0.5f); }},
      {"position field", [&] { list->localPosition += glm::vec3(10, 0, 0); }},
      {"deactivated", [&] { second->sceneObject().SetActive(false); }},
      {"activated", [&] { second->sceneObject().SetActive(true); }},
      {"component disabled", [&] { first->SetEnabled(false); }},
      {"layout spacing", [&] { group->spacing = 24; }},
      {"layout padding", [&] { group->padding.top = 12; }},
      {"colour", [&] { first->color = {1, 0, 0, 1}; }},
      {"group alpha", [&] { fade->alpha = 0.5f; }},
      {"sprite", [&] { second->sprite = ProceduralSprites::Star(); }},
      {"fill amount", [&] { second->fillAmount = 0.5f; }},
      {"new child", [&] { Image("Third", {0, 0}, {600, 100}, &list->sceneObject()); }},
      {"sibling order", [&] { second->rectTransform().SetAsLastSibling(); }},
      {"screen size", [&] { Screen::SetSize(720, 1280); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    EXPECT_TRUE(Passes()) << what;
    // A pass writes positions and sizes itself; if those writes counted as new changes, the canvas
    // would never come to rest.
    EXPECT_FALSE(Passes()) << "after " << what;
  }
}

TEST_F(LayoutDirty, APassAfterAChangeLaysOutTheNewStateAndTheBatchesFollow) {
  auto* renderer = canvasObject->GetComponent<CanvasRenderer>();
  // Settles the mesh first, so that the triangle count is that of the starting text.
  renderer->Rebuild();
  const size_t triangles = renderer->triangleCount();
  const float secondY = second->rectTransform().localPosition.y;
  group->spacing = 50;
  renderer->Rebuild();
  // No UpdateLayout is called here: the rebuild has to lay out before it builds its batches. Y
  // points up, so 50 more spacing moves the second row down by 50.
  EXPECT_FLOAT_EQ(second->rectTransform().localPosition.y, secondY - 50);
  label->text = "Ahoy there";
  renderer->Rebuild();
  // Nine visible letters now draw instead of four; the space adds nothing.
  EXPECT_GT(renderer->triangleCount(), triangles);
}

TEST_F(LayoutDirty, LayoutWaitsForAHitTestOrARectQueryAndFramesWithRestingPointersRunNone) {
  // Calling this is itself a rectangle query and may run a pass, so the counter is read after it,
  // not before.
  auto centreY = [&] {
    const auto c = second->rectTransform().GetWorldCorners();
    return (c[0].y + c[1].y) * 0.5f;
  };
  engine->Frame();  // the mouse pointer's first cast
  const float before = centreY();
  const uint64_t passes = canvas->layoutPasses();
  group->spacing = 50;
  for (int i = 0; i < 3; ++i) engine->Frame();
  // The new spacing is still pending after three frames, because the resting pointer needs no new
  // cast.
  EXPECT_EQ(canvas->layoutPasses(), passes);

  // A rect query sees the layout of the state it is asked in.
  EXPECT_FLOAT_EQ(centreY(), before - 50);
  EXPECT_EQ(canvas->layoutPasses(), passes + 1);

  // A pointer that moves is cast against the new layout.
  group->spacing = 0;
  input.Move(next(), Screen({0, 10}));
  engine->Frame();
  // One pass came from the query above and one from the moved pointer.
  EXPECT_EQ(canvas->layoutPasses(), passes + 2);
  EXPECT_FLOAT_EQ(second->rectTransform().position().y, before);
}

TEST(UiStateHashTest, ChangesThatCouldCancelInASimpleHashStillChangeTheValue) {
  auto hashOf = [](const std::vector<uint64_t>& words) {
    UiStateHash h;
    for (uint64_t w : words) h.Add(w);
    return h.value();
  };
  const std::vector<uint64_t> base = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Multiplying by an odd number modulo 2^64 leaves a flipped top bit as just a flipped top bit,
  // so a second such flip can undo the first. Lower bits spread upwards and do not cancel so
  // easily.
  constexpr uint64_t kTop = 1ull << 63;
  // Top bits flipped a lane's round apart cancel under a bare multiply-and-xor step.
  const std::vector<std::pair<std::string, std::vector<uint64_t>>> changed = {
      {"one word", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}},
      {"top bits a round apart", {1, 2 ^ kTop, 3, 4, 5, 6 ^ kTop, 7, 8, 9, 10, 11, 12}},
      {"top bits two rounds apart", {1, 2, 3 ^ kTop, 4, 5, 6, 7, 8, 9, 10, 11 ^ kTop, 12}},
      {"top bits side by side", {1 ^ kTop, 2 ^ kTop, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"two words swapped", {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"one word more", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
  };
  // The last case adds only a zero, so it passes only if the number of words counts as well as
  // their values.
  for (const auto& [what, words] : changed) EXPECT_NE(hashOf(words), hashOf(base)) << what;
}

// A graphic whose mesh comes from state of its own that the canvas cannot hash.
class Blinker : public Graphic {
 public:
  // Written directly by the test, with no sign to the canvas that the mesh is out of date.
  int count = 1;
  void PopulateMesh(VertexHelper& vh) override {
    // Both texture corners are the same white point, so the rectangles show the plain colour.
    const glm::vec2 white = UIAtlas::Instance().whiteUV();
    for (int i = 0; i < count; ++i) vh.AddRect({static_cast<float>(i) * 20, 0, 10, 10}, white, white, color);
  }
};

TEST_F(LayoutDirty, AGraphicWithUnhashedStateKeepsItsCanvasLayingOutEveryFrame) {
  auto* blinker = Rect("Blinker", {0, 0}, {100, 100}).sceneObject().AddComponent<Blinker>();
  auto* renderer = canvasObject->GetComponent<CanvasRenderer>();
  renderer->Rebuild();
  const size_t before = renderer->triangleCount();
  blinker->count = 3;
  EXPECT_TRUE(Passes());
  renderer->Rebuild();
  // Two more rectangles of two triangles each. The pass taken by the check above must not make the
  // rebuild keep the old mesh.
  EXPECT_EQ(renderer->triangleCount(), before + 4);
}

}  // namespace
