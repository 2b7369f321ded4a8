#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using namespace platform;
using ui_test::UiFixture;

/// Writes every pointer event it gets as "kind:id@x,y".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  std::vector<std::string>* log = nullptr;
  void Write(const char* kind, const PointerEventData& e) {
    log->push_back(std::string(kind) + ":" + std::to_string(e.pointerId) + "@" + std::to_string(static_cast<int>(e.position.x)) +
                   "," + std::to_string(static_cast<int>(e.position.y)));
  }
  void OnPointerDown(PointerEventData& e) override { Write("down", e); }
  void OnPointerUp(PointerEventData& e) override { Write("up", e); }
  void OnPointerClick(PointerEventData& e) override { Write("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Write("begin", e); }
  void OnDrag(PointerEventData& e) override { Write("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Write("end", e); }
};

class EventSystemTest : public UiFixture {
 protected:
  Button* MakeButton(const std::string& name, glm::vec2 pos, glm::vec2 size, int* clicks, SceneObject* parent = nullptr) {
    UIImage* img = Image(name, pos, size, parent);
    auto* b = img->sceneObject().AddComponent<Button>();
    b->onClick.Subscribe([clicks] { ++*clicks; });
    return b;
  }
};

TEST_F(EventSystemTest, AClickReachesOnlyTheTopmostButton) {
  int below = 0, above = 0, elsewhere = 0;
  MakeButton("Below", {0, 0}, {300, 300}, &below);
  MakeButton("Above", {50, 0}, {200, 200}, &above);  // a later sibling draws on top
  MakeButton("Elsewhere", {0, 600}, {100, 100}, &elsewhere);
  input.Tap(next(), Screen({60, 10}));
  input.Tap(next() + 3, Screen({-120, 0}));  // only the lower button is there
  RunScript();
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(elsewhere, 0);

  // A second canvas with a higher sort order is on top of the first, whatever the creation order.
  auto* overlay = engine->CreateObject("Overlay");
  auto* overlayCanvas = overlay->AddComponent<Canvas>();
  overlayCanvas->sortingOrder = 5;
  int top = 0;
  MakeButton("OnTop", {60, 10}, {50, 50}, &top, overlay);
  canvas->sortingOrder = 1;
  input.Tap(next(), Screen({60, 10}));
  RunScript();
  EXPECT_EQ(top, 1);
  EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, ANonInteractableButtonIgnoresPressesAndIsNotTinted) {
  int clicks = 0;
  Button* b = MakeButton("Button", {0, 0}, {200, 100}, &clicks);
  b->interactable = false;
  b->colors.fadeDuration = 0;
  input.Press(next(), Screen({0, 0}));
  engine->Frame();
  engine->Frame();
  EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.disabledColor);
  input.Release(next(), Screen({0, 0}));
  RunScript();
  EXPECT_EQ(clicks, 0);

  // Interactable again: the press tints the graphic with the pressed colour until release.
  b->interactable = true;
  input.Press(next(), Screen({0, 0}));
  engine->Frame();
  EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
  EXPECT_EQ(b->targetGraphic->tint(), b->colors.pressedColor);
  input.Release(next(), Screen({0, 0}));
  RunScript();
  EXPECT_EQ(clicks, 1);

  // A canvas group that is not interactable disables the buttons below it.
  canvasObject->AddComponent<CanvasGroup>()->interactable = false;
  input.Tap(next(), Screen({0, 0}));
  RunScript();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DragEventsArriveInOrderWithThePointerId) {
  std::vector<std::string> log;
  auto* rec = Image("Area", {0, 0}, {600, 600})->sceneObject().AddComponent<Recorder>();
  rec->log = &log;
  // A finger: press, four moves of 25 px, release. The drag begins once 10 px from the press. The
  // object took both the press and the drag, so its click still comes, before the end of the drag.
  input.Drag(next(), Screen({-100, 0}), Screen({0, 0}), 4, 3);
  RunScript();
  const std::vector<std::string> expected = {"down:3@440,960", "begin:3@465,960", "drag:3@465,960",
                                             "drag:3@490,960", "drag:3@515,960",  "drag:3@540,960",
                                             "up:3@540,960",   "click:3@540,960", "end:3@540,960"};
  EXPECT_EQ(log, expected);

  // The mouse is pointer -1; a release where the press began still clicks after a small wobble.
  log.clear();
  input.Press(next(), Screen({0, 0})).Move(next() + 1, Screen({4, 0})).Release(next() + 2, Screen({0, 0}));
  RunScript();
  const std::vector<std::string> mouse = {"down:-1@540,960", "up:-1@540,960", "click:-1@540,960"};
  EXPECT_EQ(log, mouse);
}

TEST_F(EventSystemTest, ADragTakenByAParentCancelsTheButtonsClick) {
  std::vector<std::string> log;
  auto* rec = Image("Scroller", {0, 0}, {600, 600})->sceneObject().AddComponent<Recorder>();
  rec->log = &log;
  int clicks = 0;
  MakeButton("Item", {0, 0}, {200, 100}, &clicks, &rec->sceneObject());
  input.Drag(next(), Screen({0, 0}), Screen({0, 200}), 4);
  RunScript();
  EXPECT_EQ(clicks, 0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "begin:-1@540,1010");
  EXPECT_EQ(log.back(), "end:-1@540,1160");
}

TEST_F(EventSystemTest, MasksGroupsAndDisablingFilterPointers) {
  int clicks = 0;
  // A button half outside a clipping viewport only takes presses inside it.
  auto& viewport = Rect("Viewport", {0, 0}, {200, 200});
  viewport.sceneObject().AddComponent<RectMask2D>();
  MakeButton("Clipped", {150, 0}, {200, 100}, &clicks, &viewport.sceneObject());
  input.Tap(next(), Screen({200, 0}));   // outside the mask
  input.Tap(next() + 2, Screen({80, 0}));  // inside
  RunScript();
  EXPECT_EQ(clicks, 1);

  // A group that does not block raycasts lets the press reach what is below.
  int below = 0;
  MakeButton("Below", {0, -500}, {200, 200}, &below);
  auto& glass = Rect("Glass", {0, -500}, {400, 400});
  glass.sceneObject().AddComponent<UIImage>();
  auto* group = glass.sceneObject().AddComponent<CanvasGroup>();
  input.Tap(next(), Screen({0, -500}));
  RunScript();
  EXPECT_EQ(below, 0);
  group->blocksRaycasts = false;
  input.Tap(next(), Screen({0, -500}));
  RunScript();
  EXPECT_EQ(below, 1);

  // A press while the dispatcher is disabled is ignored, also when it is released after enabling.
  eventSystem->SetEnabled(false);
  input.Press(next(), Screen({0, -500}));
  engine->Frame();
  eventSystem->SetEnabled(true);
  input.Release(next(), Screen({0, -500}));
  RunScript();
  EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, AHandlerThatSwitchesTheDispatcherOffStopsItThere) {
  // The usual case: a click handler that holds presses back for a few frames.
  for (int pointer : {-1, 0}) {
    SCOPED_TRACE(pointer < 0 ? "mouse" : "touch");
    std::vector<std::string> log;
    int clicks = 0;
    Button* b = MakeButton("B" + std::to_string(pointer), {0, 0}, {300, 300}, &clicks);
    b->sceneObject().AddComponent<Recorder>()->log = &log;
    b->onClick.Subscribe([this] { eventSystem->SetEnabled(false); });
    input.Press(next(), Screen({0, 0}), pointer);
    if (pointer >= 0) input.Press(next(), Screen({10, 0}), pointer + 1);  // a second finger, same frames
    input.Release(next() + 1, Screen({0, 0}), pointer);
    if (pointer >= 0) input.Release(next() + 1, Screen({10, 0}), pointer + 1);
    RunScript();
    EXPECT_EQ(clicks, 1) << "nothing is sent once the dispatcher is off";
    EXPECT_FALSE(eventSystem->enabled());
    EXPECT_TRUE(eventSystem->pointers().empty());

    eventSystem->SetEnabled(true);
    b->onClick.Clear();
    b->onClick.Subscribe([&clicks] { ++clicks; });
    input.Tap(next(), Screen({0, 0}), pointer);
    RunScript();
    EXPECT_EQ(clicks, 2);
    engine->DestroyImmediate(&b->sceneObject());
  }
}

TEST_F(EventSystemTest, RaycastListsHitsTopmostFirstAndSkipsNonTargets) {
  Image("A", {0, 0}, {100, 100});
  UIImage* b = Image("B", {0, 0}, {100, 100});
  Image("C", {0, 0}, {100, 100})->raycastTarget = false;
  canvas->UpdateLayout();
  auto hits = EventSystem::RaycastAll(Screen({0, 0}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name(), "B");
  EXPECT_EQ(hits[1].gameObject->name(), "A");
  b->sceneObject().SetActive(false);
  canvas->UpdateLayout();
  EXPECT_EQ(EventSystem::RaycastAll(Screen({0, 0})).size(), 1u);
}

// A pointer at rest skips the raycast and keeps its hit; moving, pressing, releasing or its hit
// leaving the screen casts again.
TEST_F(EventSystemTest, ARestingPointerKeepsItsHitUntilItMovesPressesOrTheHitGoes) {
  UIImage* lower = Image("Lower", {0, 0}, {300, 300});
  auto hit = [&] { return eventSystem->pointers().at(-1).pointerCurrentRaycast.gameObject.get(); };
  input.Move(next(), Screen({0, 0}));
  RunScript();
  EXPECT_EQ(hit(), &lower->sceneObject());

  UIImage* upper = Image("Upper", {0, 0}, {100, 100});  // drawn on top, under the resting pointer
  engine->Frame();
  EXPECT_EQ(hit(), &lower->sceneObject());
  input.Move(next(), Screen({1, 0}));
  RunScript();
  EXPECT_EQ(hit(), &upper->sceneObject());

  upper->sceneObject().SetActive(false);  // the hit goes away under the resting pointer
  engine->Frame();
  EXPECT_EQ(hit(), &lower->sceneObject());

  // A press where the pointer rests casts again and reaches what is there now.
  int clicks = 0;
  MakeButton("Button", {1, 0}, {50, 50}, &clicks);
  input.Tap(next(), Screen({1, 0}));
  RunScript();
  EXPECT_EQ(clicks, 1);

  engine->DestroyImmediate(&lower->sceneObject());
  input.Move(next(), Screen({140, 140}));  // only the destroyed image was there
  RunScript();
  EXPECT_EQ(hit(), nullptr);
  EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
}

}  // namespace
