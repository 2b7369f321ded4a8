/*
 * Runs the touch components against scripted fingers and mouse: tracking, swipe recognition, drag
 * detection, press forwarding and the on-screen markers. Input is queued at frame numbers taken
 * from next(), and Frames(n) then plays it, so each check holds only for the exact number of
 * frames run before it. Input queued without a pointer id is the mouse, with an id it is a finger.
 * Waiting routines resume inside those same frames, which lets a test compare the frame number
 * they note with the one it queued.
 */
#include <gtest/gtest.h>

#include <optional>

#include "CorvaneTools/ui/input/InputProcessor.h"
#include "CorvaneTools/ui/input/PointerDownTransfer.h"
#include "CorvaneTools/ui/input/TouchMovedRecently.h"
#include "CorvaneTools/ui/input/TouchesManager.h"
#include "CorvaneTools/ui/input/TouchesView.h"
#include "platform/render/ClipPlayer.h"
#include "platform/ui/UIImage.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

using namespace CorvaneTools;
using HcUtils::InputProcessor;
using HcUtils::SwipeType;

namespace {

using TouchesTest = ui_framework_test::UiFrameworkFixture;

TEST_F(TouchesTest, TheManagerTracksFingersOrTheMouseAndRestartsAllWhenOneLifts) {
  TouchesManager* manager = TouchesManager::instance();
  EXPECT_EQ(TouchesManager::instance(), manager) << "one per process";
  EXPECT_TRUE(manager->sceneObject().survivesSceneLoads());
  // A second one removes itself.
  platform::Ref<platform::SceneObject> second(engine->CreateObject("Second"));
  second->AddComponent<TouchesManager>();
  Frames(1);
  // The Ref turns false when its object is destroyed, which a raw pointer could not tell.
  EXPECT_FALSE(second);
  EXPECT_EQ(TouchesManager::instance(), manager);

  input.Press(next(), {100, 200});
  Frames(1);
  ASSERT_EQ(manager->touches.size(), 1u);
  EXPECT_EQ(manager->touches[0]->id, -1) << "the mouse without fingers";
  input.Release(next(), {100, 200});
  Frames(2);
  EXPECT_TRUE(manager->touches.empty());

  long long f = next();
  input.Press(f, {10, 10}, 0).Press(f, {500, 500}, 1).Move(f + 1, {15, 30}, 0);
  Frames(2);
  ASSERT_EQ(manager->touches.size(), 2u);
  Touch* first = manager->GetTouch(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->startScreenCoo, glm::vec2(10, 10));
  // The start stays at the press while the delta is the move: (15, 30) - (10, 10) = (5, 20).
  EXPECT_EQ(first->deltaScreenCoo, glm::vec2(5, 20));
  EXPECT_EQ(first->currScreenCoo, glm::vec2(15, 30));
  EXPECT_EQ(manager->GetTouch(7), nullptr);

  // Lifting finger 1 clears every touch for that frame; finger 0 comes back new, not moved.
  f = next();
  input.Release(f, {500, 500}, 1).Move(f + 1, {40, 30}, 0);
  Frames(1);  // the press and lift of one frame show the lift a frame later
  Frames(1);
  EXPECT_TRUE(manager->touches.empty());
  Frames(1);
  ASSERT_EQ(manager->touches.size(), 1u);
  EXPECT_EQ(manager->touches[0]->id, 0);
  // The returning touch starts where the finger is now, so the 25 pixels it moved from (15, 30) do
  // not show up as a delta.
  EXPECT_EQ(manager->touches[0]->startScreenCoo, glm::vec2(40, 30));
  EXPECT_EQ(manager->touches[0]->deltaScreenCoo, glm::vec2(0, 0));

  // Finger 0 is still down, so the list empties because of the flag and not because of a lift.
  manager->inputEnabled = false;
  Frames(1);
  EXPECT_TRUE(manager->touches.empty());
}

TEST(SwipeClassification, TheRatioOfTheMovementPicksTheSwipe) {
  struct Case {
    glm::vec2 movement;
    SwipeType expected;
  };
  // A movement at least as tall as it is wide is vertical, even at (-10, 10). A horizontal swipe
  // must be much flatter: a height of 0.2 of the width passes, 0.4 and 0.5 give None. With x at 0
  // there is no ratio to divide out, and the sign of y decides.
  for (const Case& c : {Case{{3, 10}, SwipeType::Up}, Case{{10, 5}, SwipeType::None}, Case{{10, 2}, SwipeType::Right},
                        Case{{0, -20}, SwipeType::Down}, Case{{-10, -2}, SwipeType::Left}, Case{{0, 20}, SwipeType::Up},
                        Case{{-10, 10}, SwipeType::Up}, Case{{-10, -4}, SwipeType::None}})
    EXPECT_EQ(InputProcessor::Classify(c.movement), c.expected) << c.movement.x << "," << c.movement.y;
}

TEST_F(TouchesTest, TheProcessorGivesOneSwipeATouchAndRoutinesWaitForSwipesAndLifts) {
  ui_framework_test::LogCapture log;  // keeps the "TouchDetected" lines off the console
  auto* processor = engine->CreateObject("Input")->AddComponent<InputProcessor>();
  EXPECT_EQ(InputProcessor::instance, processor);
  std::vector<std::string> done;
  // The lambda captures nothing and takes what it needs as parameters. Parameters are kept with
  // the coroutine, while captures would be gone with the temporary lambda once this statement
  // ends. The vector is passed by reference and has to outlive the routine.
  engine->RunRoutine([](InputProcessor* p, std::vector<std::string>& out) -> platform::Routine {
    co_await p->AwaitSwipe(SwipeType::Down);
    out.push_back("down at " + std::to_string(platform::Time::frameCount()));
    co_await p->AwaitNoTouch();
    out.push_back("lifted at " + std::to_string(platform::Time::frameCount()));
  }(processor, done));

  const long long f = next();
  // Y grows upwards. The touch moves 5 pixels down, then 20 down, then 40 to the right; only the
  // second step may count as a swipe. It then rests a frame and lifts at f + 5.
  input.Press(f, {500, 900}).Move(f + 1, {500, 895}).Move(f + 2, {500, 875}).Move(f + 3, {540, 875});
  input.Release(f + 5, {540, 875});
  Frames(2);
  EXPECT_EQ(processor->lastSwipe, SwipeType::None) << "5 pixels a frame is no swipe";
  ASSERT_NE(processor->ActiveTouch(), nullptr);
  // The offset is a share of the screen width measured from the middle: 500 / 1080 - 0.5 is about
  // -0.037.
  EXPECT_NEAR(processor->GetScreenCenterOffset().x, 500.0f / 1080.0f - 0.5f, 1e-6f);
  Frames(1);
  ASSERT_EQ(done.size(), 1u);
  // The routine resumes in the very frame of the 20 pixel step, not one later.
  EXPECT_EQ(done[0], "down at " + std::to_string(f + 2));
  EXPECT_EQ(processor->lastSwipe, SwipeType::None) << "the wait consumed it";
  EXPECT_EQ(processor->usedTouch.get(), processor->ActiveTouch());
  // This frame holds the 40 pixel step to the right, which a touch not yet used would turn into a
  // swipe.
  Frames(1);
  EXPECT_EQ(processor->lastSwipe, SwipeType::None) << "the touch already gave its swipe";
  Frames(3);
  EXPECT_EQ(processor->ActiveTouch(), nullptr);
  EXPECT_EQ(processor->usedTouch, nullptr);
  EXPECT_EQ(processor->GetScreenCenterOffset(), glm::vec2(0.0f));
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[1], "lifted at " + std::to_string(f + 5)) << "the frame the button was released";

  EXPECT_TRUE(log.Has("TouchDetected", platform::LogType::Log));

  // A processor destroyed under a waiting routine ends that routine with a logged error.
  std::optional<bool> finished;
  engine->RunRoutine([](InputProcessor* p, std::optional<bool>& fin) -> platform::Routine {
    fin = false;
    co_await p->AwaitSwipe(SwipeType::Left);
    fin = true;
  }(processor, finished));
  platform::SceneObject::Destroy(&processor->sceneObject());
  Frames(2);
  // Unset would mean that the routine never started, and true that it got past the wait. False
  // shows that it was ended while waiting.
  EXPECT_EQ(finished, false);
  EXPECT_TRUE(log.AnyErrorContains("destroyed while a routine waited for a swipe"));
}

TEST_F(TouchesTest, MovedRecentlyHoldsWhileDraggingAndAMomentAfter) {
  auto* moved = engine->CreateObject("Moved")->AddComponent<TouchMovedRecently>();
  Frames(1);
  EXPECT_FLOAT_EQ(moved->dragThresholdPxSqr, 32.4f * 32.4f);  // 3 % of 1080
  long long f = next();
  // 20 pixels stay under the threshold of 32.4; the 40 pixels of the next press go over it.
  input.Press(f, {100, 100}).Move(f + 1, {120, 100}).Release(f + 2, {120, 100});
  Frames(3);
  EXPECT_FALSE(moved->movedRecently()) << "a tap that moved less than the threshold";
  f = next();
  input.Press(f, {100, 100}).Move(f + 1, {140, 100});
  Frames(2);
  EXPECT_TRUE(moved->inDraggingTap);
  input.Release(next(), {140, 100});
  Frames(2);
  EXPECT_FALSE(moved->inTap);
  EXPECT_TRUE(moved->movedRecently());
  engine->SetTimeScale(0);  // a paused game: the delay runs in real time
  Frames(12);               // 0.2 s at 60 frames a second
  EXPECT_FALSE(moved->movedRecently());
}

/// Notes the pointer-down events it gets.
struct PressLog : platform::Component, platform::IPointerDownHandler {
  int presses = 0;
  // It starts at 0, which is also a finger's id, so it says something only together with the count
  // of presses.
  int lastPointer = 0;
  void OnPointerDown(platform::PointerEventData& e) override {
    ++presses;
    lastPointer = e.pointerId;
  }
};

TEST_F(TouchesTest, APressTransfersToThePlayButtonOnce) {
  platform::SceneObject* area = engine->CreateObject("Area", canvasObject);
  platform::EnsureRectTransform(*area).Stretch();
  // The image makes the area take presses. The button has no image, so a press gets to it only
  // through the transfer.
  area->AddComponent<platform::UIImage>();
  auto* transfer = area->AddComponent<PointerDownTransfer>();
  platform::SceneObject* button = engine->CreateObject("Play", canvasObject);
  auto* log = button->AddComponent<PressLog>();
  transfer->playButton = button;
  // A transfer on the button pointing back must not bounce the press forever.
  button->AddComponent<PointerDownTransfer>()->playButton = area;
  input.Tap(next(), Screen({0, 0}), 0);
  Frames(3);
  EXPECT_EQ(log->presses, 1);
  EXPECT_EQ(log->lastPointer, 0);
}

/// A marker view template, built inside the touches view's own template as an inactive child.
const platform::Template& TouchesTemplate() {
  return platform::Resources::Register("TestTouchesView", [](platform::SceneObject& root) {
    platform::EnsureRectTransform(root).Stretch();
    auto* view = root.AddComponent<TouchesView>();
    platform::SceneObject* marker = platform::SceneObject::Create("Touch", &root);
    platform::EnsureRectTransform(*marker).SetSizeDelta({80, 80});
    auto* touch = marker->AddComponent<TouchView>();
    touch->picNotPressed = marker->AddComponent<platform::UIImage>();
    touch->anim = marker->AddComponent<platform::ClipPlayer>();
    // Otherwise the player could start a clip by itself, while here the view decides which one
    // runs.
    touch->anim->playAutomatically = false;
    // The frame counts in the marker test follow from these lengths: appear lasts 0.1 s and
    // disappear 0.25 s. Change a clip and those counts must change with it.
    touch->appear = std::make_shared<platform::AnimationClip>("appear");
    touch->appear->AddScaleKey("", 0, glm::vec3(0));
    touch->appear->AddScaleKey("", 0.1f, glm::vec3(1));
    touch->disappear = std::make_shared<platform::AnimationClip>("disappear");
    touch->disappear->AddScaleKey("", 0, glm::vec3(1));
    touch->disappear->AddScaleKey("", 0.25f, glm::vec3(0));
    touch->idle = std::make_shared<platform::AnimationClip>("idle");
    touch->idle->wrapMode = platform::ClipWrapMode::Loop;
    touch->idle->AddScaleKey("", 0, glm::vec3(1));
    touch->idle->AddScaleKey("", 1, glm::vec3(1));
    // The template stays hidden and is only a source for copies; the markers on screen are the
    // copies.
    marker->SetActive(false);
    view->touchViewTemplate = touch;
    view->showTouches = true;
  });
}

TEST_F(TouchesTest, MarkersFollowFingersFromAPoolOfTemplateCopies) {
  TouchSettings::UseDefaults();
  platform::SceneObject* root = TouchesTemplate().Instantiate(canvasObject);
  auto* view = root->GetComponent<TouchesView>();
  EXPECT_EQ(TouchesView::instance, view);
  // The pool is filled as soon as the view exists, with hidden copies that hang under the view and
  // leave the template itself out.
  ASSERT_EQ(view->pool.size(), 2u);
  for (auto& v : view->pool) {
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->sceneObject().activeSelf());
    EXPECT_EQ(v->sceneObject().parent(), root);
    EXPECT_NE(v.get(), view->touchViewTemplate.get());
  }

  long long f = next();
  input.Press(f, Screen({100, 200}), 0).Press(f, Screen({-300, 0}), 1).Press(f, Screen({0, 0}), 2);
  Frames(1);
  ASSERT_EQ(view->touchViewsFromInputTouches.size(), 3u);
  EXPECT_TRUE(view->pool.empty()) << "two from the pool, a third copied";
  TouchView* first = view->touchViewsFromInputTouches[0].get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->sceneObject().activeInHierarchy());
  EXPECT_TRUE(first->anim->IsPlaying("appear"));
  // The template's image was given no sprite, so this one was set at run time.
  EXPECT_EQ(first->picNotPressed->sprite, platform::ProceduralSprites::Find("SoftCircle"));
  EXPECT_EQ(glm::vec2(first->transform().position()), Screen({100, 200}));
  input.Move(next(), Screen({120, 260}), 0);
  // Ten frames at 60 a second are about 0.167 s, enough to get past the 0.1 s appear clip.
  Frames(10);
  EXPECT_EQ(glm::vec2(first->transform().position()), Screen({120, 260}));
  EXPECT_TRUE(first->anim->IsPlaying("idle")) << "idle after the appear clip";

  // All fingers lift: each marker disappears, then goes back to the pool after its clip.
  f = next();
  input.Release(f, Screen({120, 260}), 0).Release(f, Screen({-300, 0}), 1).Release(f, Screen({0, 0}), 2);
  Frames(2);
  // While it disappears a marker is in neither place: no longer tied to a finger, and not yet free
  // for the next one.
  EXPECT_TRUE(view->touchViewsFromInputTouches.empty());
  EXPECT_TRUE(first->anim->IsPlaying("disappear"));
  EXPECT_TRUE(view->pool.empty());
  // 16 frames are about 0.267 s, just over the clip's 0.25 s. The third copy joins the pool too,
  // which grows from two to three.
  Frames(16);  // 0.25 s
  EXPECT_EQ(view->pool.size(), 3u);
  EXPECT_FALSE(first->sceneObject().activeSelf());

  view->showTouches = false;
  input.Press(next(), Screen({0, 0}), 0);
  Frames(2);
  EXPECT_TRUE(view->touchViewsFromInputTouches.empty());
}

}  // namespace
