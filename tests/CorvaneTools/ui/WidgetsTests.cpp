/*
 * Builds small interface components on a canvas and checks how they react to presses, passing
 * frames and direct calls. A typical test creates objects, fills in the component fields that a
 * scene would wire up, queues input for coming frames or presses a button directly, runs frames
 * and then reads the visible state. EffectTest replaces the fixture's engine with one that steps
 * 1/30 s, because its checks count sprites and fade progress frame by frame. Timing bounds
 * elsewhere rest on steps of 1/60 s, so a change to either step means working out the expected
 * numbers again. The haptic settings are shared beyond a single test, so the test that changes
 * them resets them before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CorvaneTools/settings/Haptic.h"
#include "CorvaneTools/ui/AnimatedEffect.h"
#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/DisablableLayoutElement.h"
#include "CorvaneTools/ui/FadeText.h"
#include "CorvaneTools/ui/MultiplierButtonView.h"
#include "CorvaneTools/ui/RadioButtons.h"
#include "CorvaneTools/ui/SettingsToggles.h"
#include "CorvaneTools/ui/TabView.h"
#include "CorvaneTools/ui/UIUnderPos.h"
#include "platform/ui/LayoutGroup.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

namespace {

using namespace CorvaneTools::ui;
using platform::SceneObject;
using platform::UIFactory;
using ui_framework_test::LogCapture;
using ui_framework_test::UiFrameworkFixture;

using WidgetsTest = UiFrameworkFixture;

TEST_F(WidgetsTest, RadioButtonsKeepAtMostOneToggleOn) {
  RadioButtons* radio = nullptr;
  std::vector<platform::Toggle*> toggles;
  {
    // Components created inside the scope wake when it closes. The group is added before its list
    // is filled, so without the scope it would wake with no toggles.
    platform::Engine::BuildScope scope(*engine);
    SceneObject* group = engine->CreateObject("Radio", canvasObject);
    for (int i = 0; i < 3; ++i) {
      toggles.push_back(UIFactory::CreateToggle(group, "T" + std::to_string(i), "Option", {400, 100}));
      // The toggles sit at y = 200, 0 and -200 and are 100 high, so a tap at y = 0 reaches toggle
      // 1 alone and one at y = -200 toggle 2 alone.
      toggles.back()->transform().localPosition = {0, 200.0f - 200.0f * i, 0};
    }
    radio = group->AddComponent<RadioButtons>();
    for (auto* t : toggles) radio->toggles.emplace_back(t);
  }
  std::vector<int> events;
  radio->onToggleIndChanged.Subscribe([&](int i) { events.push_back(i); });
  EXPECT_EQ(radio->onToggleInd(), -1);
  for (auto* t : toggles) EXPECT_FALSE(t->isOn());

  input.Tap(next(), Screen({0, 0}));      // toggle 1 on
  input.Tap(next() + 3, Screen({0, -200}));  // toggle 2 on: 1 goes off
  RunScript();
  EXPECT_EQ(radio->onToggleInd(), 2);
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  input.Tap(next(), Screen({0, -200}));  // the chosen one off by hand
  RunScript();
  EXPECT_EQ(radio->onToggleInd(), -1);
  // Moving from toggle 1 to toggle 2 gives one event, 2, with no -1 in between for the toggle that
  // went off. The -1 comes from switching off the chosen toggle by hand.
  EXPECT_EQ(events, (std::vector<int>{1, 2, -1}));

  radio->SetOnToggleInd(0);  // by code: no event
  EXPECT_TRUE(toggles[0]->isOn());
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(WidgetsTest, TabsSpreadOverButtonLinesAndShowOneAtATime) {
  TabView* view = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Tabs", canvasObject);
    platform::EnsureRectTransform(*o);
    view = o->AddComponent<TabView>();
    for (int i = 0; i < 3; ++i) {
      auto* line = engine->CreateObject("Line" + std::to_string(i), o)->AddComponent<platform::HorizontalLayoutGroup>();
      view->tabButtonLines.emplace_back(line);
    }
  }
  // The label has to be in the template, since AddTab writes the tab's name into it. It is the
  // root's sole child, which is why the check below can take the front child.
  platform::Template buttonTpl("TabButton", [](SceneObject& root) {
    platform::EnsureRectTransform(root).SetSizeDelta({200, 100});
    root.AddComponent<platform::UIImage>();
    root.AddComponent<platform::Button>();
    UIFactory::CreateLabel(&root, "Label", "", 40, {200, 100});
  });
  std::vector<SceneObject*> tabs;
  for (int i = 0; i < 4; ++i) {
    tabs.push_back(engine->CreateObject("tab", canvasObject));
    view->AddTab("Tab" + std::to_string(i), tabs.back(), buttonTpl);
  }
  // Reads the names from the scene tree and not from the view's own lists, so it proves where the
  // buttons were really placed.
  auto lineChildren = [&](int line) {
    std::vector<std::string> names;
    for (auto& c : view->tabButtonLines[static_cast<size_t>(line)]->sceneObject().children()) names.push_back(c->name());
    return names;
  };
  // Four tabs on three lines come out as 2, 2 and 0: the lines fill in order with 4 / 3 rounded up
  // to 2 each, and the last one stays empty.
  EXPECT_EQ(lineChildren(0), (std::vector<std::string>{"Tab0TabButton", "Tab1TabButton"}));
  EXPECT_EQ(lineChildren(1), (std::vector<std::string>{"Tab2TabButton", "Tab3TabButton"}));
  EXPECT_TRUE(lineChildren(2).empty());
  // The object was created as "tab", so this name was given by AddTab. The button's name is the
  // tab name followed by the template's name.
  EXPECT_EQ(tabs[3]->name(), "Tab3");
  EXPECT_EQ(view->tabButtons[3]->sceneObject().children().front()->GetComponent<platform::UIText>()->text, "Tab3");

  view->tabButtons[2]->Press();
  EXPECT_EQ(view->tabInd, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs[static_cast<size_t>(i)]->activeSelf(), i == 2);
    // The chosen tab's button is the one that cannot be pressed, so it also marks which tab is
    // open.
    EXPECT_EQ(view->tabButtons[static_cast<size_t>(i)]->interactable, i != 2);
  }
  view->Clear();
  // The frame gives the removed buttons time to leave the scene tree before the line's children
  // are read.
  Frames(1);
  EXPECT_TRUE(view->tabs.empty());
  EXPECT_TRUE(lineChildren(0).empty());
}

TEST_F(WidgetsTest, ToggleViewsShowTheirValueAndTheSettingsToggles) {
  HighFPSSettingsView* fps = nullptr;
  SceneObject *on = nullptr, *off = nullptr;
  platform::Button* button = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Fps", canvasObject);
    button = UIFactory::CreateButton(o, "Button", "60 FPS", {300, 120}, {1, 1, 1, 1});
    on = engine->CreateObject("On", o);
    off = engine->CreateObject("Off", o);
    fps = o->AddComponent<HighFPSSettingsView>();
    // These fields are set after AddComponent, which works because the view does not wake until
    // the scope ends.
    fps->button = button;
    fps->onParent = on;
    fps->offParent = off;
  }
  // Starting from a known 30 makes the first press a change to 60 and the second a change back.
  engine->SetTargetFrameRate(30);
  std::vector<bool> seen;
  fps->onValueChanged.Subscribe([&](bool v) { seen.push_back(v); });
  button->Press();
  EXPECT_EQ(engine->targetFrameRate(), 60);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  button->Press();
  EXPECT_EQ(engine->targetFrameRate(), 30);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  // Sound does not exist in this build; a desktop cannot vibrate, whatever the player chose.
  auto* audio = engine->CreateObject("Audio")->AddComponent<AudioSettingsView>();
  audio->OnTogglePressed();
  EXPECT_FALSE(audio->value());
  auto* haptic = engine->CreateObject("Haptic")->AddComponent<HapticSettingsView>();
  // Compared with the service's own answer and not with a fixed value, so the view must agree with
  // what the service reports on the machine at hand.
  EXPECT_EQ(haptic->value(), CorvaneTools::services::Haptic::on());
}

TEST_F(WidgetsTest, CvtButtonVibratesAndReportsThatAudioIsNotEnabled) {
  platform::Button* b = UIFactory::CreateButton(canvasObject, "B", "Go", {300, 120}, {1, 1, 1, 1});
  auto* cvt = b->sceneObject().AddComponent<CVTButton>();
  // The settings outlive the test, so it starts from the defaults and puts them back on its last
  // line. Without that, the logging switched on here would carry over to later tests.
  auto& haptics = CorvaneTools::services::HapticSettings::UseDefaults();
  haptics.log = true;
  LogCapture log;
  b->Press();
  EXPECT_TRUE(log.Has("Haptic.Vibrate(Medium) called", platform::LogType::Log));
  // No sound has been named yet, so the button has nothing to play and must stay quiet about
  // audio. Naming one below is what brings the message.
  EXPECT_FALSE(log.Has("audio is not enabled"));
  cvt->sound = "click";
  cvt->haptic = false;
  // The first press left a vibration message in the capture, which would make the check for its
  // absence fail.
  log.messages.clear();
  b->Press();
  EXPECT_TRUE(log.Has("audio is not enabled"));
  EXPECT_FALSE(log.Has("Haptic.Vibrate", platform::LogType::Log));
  CorvaneTools::services::HapticSettings::UseDefaults();
}

TEST_F(WidgetsTest, ButtonScaleGrowsWhilePressed) {
  platform::Button* b = UIFactory::CreateButton(canvasObject, "B", "Go", {300, 120}, {1, 1, 1, 1});
  auto* scale = b->sceneObject().AddComponent<ButtonScale>();
  input.Press(next(), Screen({0, 0}));
  Frames(2);  // 5 units a second: the press frame and the next each add 1/12
  EXPECT_NEAR(scale->currScale, 1.0f + 2.0f * 5.0f / 60.0f, 1e-4);
  // Twelve frames at 1/12 each would bring the scale to 2.0, so reading exactly 1.2 shows that
  // growth stops at a cap.
  Frames(10);
  EXPECT_FLOAT_EQ(b->transform().localScale.x, 1.2f);
  input.Release(next(), Screen({0, 0}));
  Frames(10);
  // Ten frames are more than the way back from 1.2 needs, so an exact 1 also shows that shrinking
  // does not run past the normal size.
  EXPECT_FLOAT_EQ(scale->currScale, 1.0f);
}

// Fixture for the effects that play in routines. It runs at 30 frames a second and supplies six
// named sprites, so a test can tell from the sprite's name how far an effect has got.
class EffectTest : public UiFrameworkFixture {
 protected:
  void SetUp() override {
    UiFrameworkFixture::SetUp();
    engine.reset();  // first: engines nest, the newest being current
    engine = std::make_unique<platform::Engine>(platform::EngineDef{1.0 / 30.0});
    // The base fixture's canvas object came from the engine just dropped, so the pointer must be
    // moved to a canvas of the new one before a test uses it.
    canvasObject = &UIFactory::CreateCanvas(*engine, "Canvas")->sceneObject();
    engine->Frame();  // so that the frame time is 1/30 s when an effect starts
    for (int i = 0; i < 6; ++i) {
      auto s = std::make_shared<platform::Sprite>();
      s->name = "frame" + std::to_string(i);
      frames.push_back(s);
    }
  }
  platform::Template EffectTemplate(bool looped) {
    // The builder runs at each Instantiate and reads the sprite list through the captured fixture,
    // so the template must not be used after the fixture is gone.
    return platform::Template("Effect", [this, looped](SceneObject& root) {
      auto* img = root.AddComponent<platform::UIImage>();
      auto* e = root.AddComponent<AnimatedEffect>();
      e->pic = img;
      e->sprites = frames;
      e->looped = looped;
    });
  }
  std::vector<std::shared_ptr<platform::Sprite>> frames;
};

TEST_F(EffectTest, AOneShotEffectShowsEachSpriteOnceAndRemovesItself) {
  platform::Template tpl = EffectTemplate(false);
  SceneObject* original = tpl.Instantiate(canvasObject);
  // With the original asleep, whatever plays below has to be the copy that PlayInstance makes.
  original->SetActive(false);
  auto* effect = original->GetComponent<AnimatedEffect>();
  // The copy is looked up right after this call with no frame run, so the routine must create and
  // place it before its first wait.
  engine->RunRoutine(effect->PlayInstance({100, 200, 0}, canvasObject));
  SceneObject* copy = canvasObject->children().back().get();
  // Had no copy been made, the last child would be the original and the rest of the test would
  // watch the wrong object.
  ASSERT_NE(copy, original);
  // Turns false once the object is destroyed. The raw pointers copy and pic dangle from then on,
  // so the loop tests this before it reads the sprite.
  platform::Ref<SceneObject> alive(copy);
  EXPECT_EQ(copy->transform().position(), glm::vec3(100, 200, 0));
  auto* pic = copy->GetComponent<platform::UIImage>();
  std::vector<std::string> shown = {pic->sprite->name};
  // Hides the fixture's sprite list of the same name for the rest of this test. The limit of 10 in
  // the loop ends the test even if the effect never removes itself.
  int frames = 0;
  while (alive && frames < 10) {
    engine->Frame();
    ++frames;
    if (alive) shown.push_back(pic->sprite->name);
  }
  // One frame of 1/30 s for each of the first five sprites, then the last until it is removed,
  // about 0.2 s after it started.
  EXPECT_FALSE(alive);
  // Stops the test here if too few sprites were recorded, as the loop below indexes the first five
  // without a check.
  ASSERT_GE(shown.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], "frame" + std::to_string(i));
  for (size_t i = 5; i < shown.size(); ++i) EXPECT_EQ(shown[i], "frame5");
  // Six sprites at 1/30 s each take 0.2 s, which is six frames. The upper bound leaves two more
  // for the removal to take effect.
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
}

TEST_F(EffectTest, ALoopedEffectRepeatsUntilDestroyed) {
  platform::Template tpl = EffectTemplate(true);
  // The routine may belong to the effect (it stops with it) or to someone else (it must notice).
  for (bool ownedByEffect : {true, false}) {
    SCOPED_TRACE(ownedByEffect ? "owned by the effect" : "owned by the engine");
    // Taken before the effect starts, so the count at the end of the pass shows whether its
    // routine was left behind.
    const size_t routinesBefore = engine->routines().RunningCount();
    SceneObject* o = tpl.Instantiate(canvasObject);
    platform::Ref<SceneObject> alive(o);
    auto* effect = o->GetComponent<AnimatedEffect>();
    // 0.3 s a run, 1/20 s a sprite.
    platform::RoutineHandle run = ownedByEffect ? effect->StartRoutine(effect->Play(20)) : engine->RunRoutine(effect->Play(20));
    auto* pic = o->GetComponent<platform::UIImage>();
    std::vector<int> shown;
    for (int i = 0; i < 30; ++i) {  // one second: three runs and a third
      engine->Frame();
      // Turns the last character of a name such as "frame3" into the number 3. This holds for
      // single digits, so ten sprites are the limit.
      shown.push_back(pic->sprite->name.back() - '0');
    }
    // 0.133 s at 0.05 s a sprite is 2.67 sprites, hence index 2. The moment lies well inside that
    // sprite's time, so rounding in the summed frame times cannot shift the result.
    EXPECT_EQ(shown[12], 2);  // 13/30 s in: one run and 0.133 s of the second
    int wraps = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
      if (shown[i] < shown[i - 1]) {
        ++wraps;
        EXPECT_EQ(shown[i - 1], 5) << "a run ends on its last sprite, at frame " << i;
        EXPECT_LE(shown[i], 1) << "and the next starts again from the first, at frame " << i;
      } else {
        // A frame of 1/30 s is shorter than a sprite's 1/20 s, so between two frames the picture
        // can move on by one at most.
        EXPECT_LE(shown[i] - shown[i - 1], 1) << "no sprite is skipped, at frame " << i;
      }
    }
    // One second holds 3.33 runs of 0.3 s, so the sprite falls back to the start three times.
    EXPECT_EQ(wraps, 3);
    EXPECT_TRUE(alive) << "a looped effect never removes itself";
    EXPECT_TRUE(run.IsRunning());

    // Opened before the object is destroyed, so that an error from a routine still holding the
    // dead effect would be caught.
    LogCapture log;
    SceneObject::Destroy(o);
    engine->Frame();
    // The second frame gives a routine owned by the engine a turn after the object has gone, in
    // which it must notice the loss and end.
    engine->Frame();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(run.IsRunning()) << "its routine ends with it";
    EXPECT_EQ(engine->routines().RunningCount(), routinesBefore);
    EXPECT_TRUE(log.Errors().empty());
  }
}

TEST_F(EffectTest, FadeTextRisesFadesAndGoes) {
  platform::Template tpl("FadeText", [](SceneObject& root) {
    auto* label = UIFactory::CreateLabel(&root, "Label", "", 40, {200, 80});
    root.AddComponent<FadeText>()->label = label;
  });
  SceneObject* original = tpl.Instantiate(canvasObject);
  auto* fade = original->GetComponent<FadeText>();
  engine->RunRoutine(fade->PlayInstance("+50", {500, 500, 0}, canvasObject));
  // The test never switches the original off, unlike the one for the sprite effect: PlayInstance
  // hides it.
  EXPECT_FALSE(original->activeSelf());
  SceneObject* copy = canvasObject->children().back().get();
  platform::Ref<SceneObject> alive(copy);
  auto* label = copy->GetComponent<FadeText>()->label.get();
  EXPECT_EQ(label->text, "+50");
  for (int i = 0; i < 15; ++i) engine->Frame();  // half a second
  // After 15 frames of 1/30 s half the opacity is gone, so the whole fade takes about one second.
  // One frame changes it by 0.033, so the tolerance allows for being one frame off.
  EXPECT_NEAR(label->color.a, 0.5f, 0.04f);
  // 15 units in half a second is 30 a second, or one unit a frame, so this tolerance also covers a
  // single frame.
  EXPECT_NEAR(copy->transform().position().y, 515.0f, 1.1f);
  // Brings the total to 32 frames, about 1.07 s, just past the end of the fade.
  for (int i = 0; i < 17; ++i) engine->Frame();
  EXPECT_FALSE(alive);
}

TEST_F(WidgetsTest, MultiplierBadgeShowsAndHidesAfterItsClip) {
  auto clip = std::make_shared<platform::AnimationClip>();
  // Half a second is 30 frames at 60 a second, which sets the frame counts used at the end of this
  // test.
  clip->SetLength(0.5f);
  MultiplierButtonView* badge = nullptr;
  platform::Animator* animator = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Badge", canvasObject);
    animator = o->AddComponent<platform::Animator>();
    auto controller = std::make_shared<platform::AnimatorController>();
    // The states carry no clips, so the wait before hiding can come only from the length of the
    // badge's deactivationClip.
    controller->AddState("hidden", nullptr);
    controller->AddState("shown", nullptr);
    controller->AddTransition("", "shown", MultiplierButtonView::StartAnimTrigger);
    controller->AddTransition("", "hidden", MultiplierButtonView::FinishAnimTrigger);
    animator->SetController(controller);
    badge = o->AddComponent<MultiplierButtonView>();
    badge->animator = animator;
    badge->deactivationClip = clip;
    badge->multiplier = UIFactory::CreateLabel(o, "X", "", 40, {100, 50});
    badge->remainingTimeFill = UIFactory::CreateImage(o, "Fill", {100, 20}, {1, 1, 1, 1});
  }
  badge->UpdateView(true, 2.5f, 1.0f, 4.0f);
  EXPECT_EQ(animator->currentStateName(), "shown");  // applied at once
  EXPECT_EQ(badge->multiplier->text, "x2");           // halves to even
  // The last two arguments are the time left and the full time: 1 of 4 fills a quarter.
  EXPECT_FLOAT_EQ(badge->remainingTimeFill->fillAmount, 0.25f);
  badge->UpdateView(true, 3.4f, 2.0f, 4.0f);
  EXPECT_EQ(badge->multiplier->text, "x3");
  badge->UpdateView(false, 3.0f, 2.0f, 4.0f);
  EXPECT_TRUE(badge->isHiding);
  // Hiding only starts here: the object stays active so that its closing animation can be seen.
  EXPECT_TRUE(badge->sceneObject().activeSelf());
  // 29 frames are 0.483 s, still short of the clip's 0.5 s. The two frames after that bring it to
  // 0.517 s, past the end.
  Frames(29);
  EXPECT_TRUE(badge->sceneObject().activeSelf());
  EXPECT_EQ(animator->currentStateName(), "hidden");
  Frames(2);
  EXPECT_FALSE(badge->sceneObject().activeSelf());
  EXPECT_FALSE(badge->isHiding);
}

TEST_F(WidgetsTest, UiUnderTheFingersLeavesTheWorldCanvasOut) {
  auto* under = engine->CreateObject("UIUnderPos")->AddComponent<UIUnderPos>();
  EXPECT_EQ(UIUnderPos::instance(), under);
  UIFactory::CreateImage(canvasObject, "Panel", {200, 200}, {1, 1, 1, 1});
  auto* world = UIFactory::CreateCanvas(*engine, "World", -1);
  // The marker is centred 500 units up, while the panel reaches 100 units from the centre, so each
  // pointer position touches just one of them.
  UIFactory::CreateImage(&world->sceneObject(), "Marker", {100, 100}, {1, 1, 1, 1})->transform().localPosition = {0, 500, 0};
  // Marks this canvas as part of the world. Without it the marker would count as interface and the
  // second check would fail.
  under->rootOfWorld = world;
  // The pointer is over the panel in the next frame and over the marker in the one after, so each
  // frame below checks one of the two places.
  input.Move(next(), Screen({0, 0})).Move(next() + 1, Screen({0, 500}));
  engine->Frame();
  EXPECT_TRUE(under->FingersAboveUI());
  engine->Frame();
  EXPECT_FALSE(under->FingersAboveUI());
  // A finger counts instead of the mouse.
  input.Press(next(), Screen({0, 0}), 0);
  engine->Frame();
  std::vector<std::string> names;
  under->IterateUIUnderFingers([&](SceneObject& o) { names.push_back(o.name()); });
  // The mouse was left over the marker while the finger is on the panel, so a list with the panel
  // alone shows that neither the mouse nor the world canvas adds an entry.
  EXPECT_EQ(names, (std::vector<std::string>{"Panel"}));
}

TEST_F(WidgetsTest, HiddenLayoutItemsTakeNoRoom) {
  auto& column = UIFactory::CreateRect(canvasObject, "Column", {400, 600});
  auto* group = column.sceneObject().AddComponent<platform::VerticalLayoutGroup>();
  // With neither stretching nor height control by the group, the three items keep their own 100
  // units and the expected gaps are exact.
  group->childForceExpandHeight = false;
  group->childControlHeight = false;
  auto& a = UIFactory::CreateRect(&column.sceneObject(), "A", {400, 100});
  auto& b = UIFactory::CreateRect(&column.sceneObject(), "B", {400, 100});
  auto& c = UIFactory::CreateRect(&column.sceneObject(), "C", {400, 100});
  auto* item = b.sceneObject().AddComponent<DisablableLayoutElement>();
  SceneObject* content = engine->CreateObject("Content", &b.sceneObject());
  item->shownParent = content;
  canvas->UpdateLayout();
  // Corner 1 is at an item's top and corner 0 at its bottom, so C starts one item height, the 100
  // units of B, below the end of A.
  EXPECT_NEAR(c.GetWorldCorners()[1].y, a.GetWorldCorners()[0].y - 100, 1e-3);
  item->SetShown(false);
  EXPECT_FALSE(content->activeSelf());
  // C now touches A. No layout call comes between SetShown and this read, so the new position must
  // already be there when it is asked for.
  EXPECT_NEAR(c.GetWorldCorners()[1].y, a.GetWorldCorners()[0].y, 1e-3);
  item->SetShown(true);
  EXPECT_NEAR(c.GetWorldCorners()[1].y, a.GetWorldCorners()[0].y - 100, 1e-3);
}

}  // namespace
