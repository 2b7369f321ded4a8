/*
 * Builds the standard debug items from their templates on a test canvas, works their toggles,
 * fields and buttons as a user would, and checks the engine, clock and settings they act on.
 * StandardItemsTest registers the templates first, because Build loads them by path.
 * SceneSwitcherTest adds a small scene before it builds the switcher and then walks its rows. Much
 * of the state is static (clock, chosen speed, sleep time), so tests that change it put it back at
 * the end.
 */
#include <gtest/gtest.h>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/devtools/DebugItemLayout.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/devtools/FrameDebugItems.h"
#include "CorvaneTools/devtools/SceneDisablingView.h"
#include "CorvaneTools/devtools/StandardDebugItems.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "platform/core/Application.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace CorvaneTools::devtools;
using CorvaneTools::services::BuildModeSettings;
using CorvaneTools::services::BuildModeType;

class StandardItemsTest : public ui_framework_test::UiFrameworkFixture {
 protected:
  void SetUp() override {
    UiFrameworkFixture::SetUp();
    // Points stored data at this test's own folder before anything reads or writes preferences.
    platform::Application::SetPersistentDataPath(dir.path());
    BuildModeSettings::UseDefaults();
    CorvaneTools::services::CVTSettings::UseDefaults();
    RegisterStandardDebugItems();
  }
  void TearDown() override {
    UiFrameworkFixture::TearDown();
    platform::PlayerPrefs::Close();
  }
  // Instantiates the template under the canvas and runs a frame so the item can set itself up.
  // Gives null when the template's root has no T, which callers assert on.
  template <class T>
  T* Build(const char* path) {
    platform::SceneObject* o = platform::Resources::Load(path)->Instantiate(canvasObject);
    Frames(1);
    return o->GetComponent<T>();
  }
  test_support::TempDir dir{"kh-items"};
};

TEST_F(StandardItemsTest, TheShowPauseToggleIsLockedAndPlayPauseHiddenInReleaseBuilds) {
  for (BuildModeType mode : {BuildModeType::Develop, BuildModeType::Release}) {
    SCOPED_TRACE(static_cast<int>(mode));
    BuildModeSettings::instance()._mode = mode;
    const bool release = mode == BuildModeType::Release;
    // Stored before the views are created, so that release mode has a wish to overrule.
    platform::PlayerPrefs::SetInt(PlayPauseView::kShownKey, 1);
    PlayPauseView* view = PlayPauseView::Create(*engine);
    auto* time = Build<GameTimeDebugView>(GameTimeDebugView::kTemplatePath);
    ASSERT_TRUE(time && time->showPauseToggle);
    EXPECT_EQ(time->showPauseToggle->interactable, !release);
    EXPECT_EQ(time->showPauseToggle->isOn(), !release);
    EXPECT_FALSE(time->disabledByReleaseMarker->activeSelf());
    EXPECT_EQ(view->root->activeSelf(), !release) << "stored 1, shown only outside release";

    // SetIsOn works on a locked toggle too. In Develop it goes from on to off and the stored wish
    // becomes 0; in Release it goes from off to on but nothing is written, so the 1 from above
    // remains.
    time->showPauseToggle->SetIsOn(!time->showPauseToggle->isOn());
    EXPECT_EQ(PlayPauseView::ShownInDebug(), release) << "release builds do not write the wish";
    PlayPauseView::SetShownInDebug(true);
    EXPECT_EQ(view->root->activeSelf(), !release);
    // Both go before the next mode's round, which creates its own pair.
    platform::SceneObject::DestroyImmediate(&view->sceneObject());
    platform::SceneObject::DestroyImmediate(&time->sceneObject());
  }
}

TEST_F(StandardItemsTest, PlayPauseShowsTheButtonThatChangesTheClockAndTheSpaceKeyTogglesIt) {
  PlayPauseView* view = PlayPauseView::Create(*engine);
  // This component listens for the space key; the view alone shows just the buttons.
  engine->CreateObject("Keys")->AddComponent<DebugStopTime>();
  CorvaneTools::ECSGame::GameTime::Unpause();
  Frames(1);
  EXPECT_TRUE(view->pauseButton->activeSelf());
  EXPECT_FALSE(view->playButton->activeSelf());
  input.Key(next(), platform::KeyCode::Space, true);
  input.Key(next() + 1, platform::KeyCode::Space, false);
  RunScript();
  Frames(1);
  EXPECT_TRUE(CorvaneTools::ECSGame::GameTime::paused());
  EXPECT_TRUE(view->playButton->activeSelf());
  EXPECT_FALSE(view->pauseButton->activeSelf());

  // A space typed into a text field is text.
  platform::InputField* field = platform::UIFactory::CreateInputField(canvasObject, "Field", "", {400, 100});
  Frames(1);
  // Gives the field the keyboard focus, which is what must keep the next space away from the
  // clock.
  field->ActivateInputField();
  input.Key(next(), platform::KeyCode::Space, true);
  input.Key(next() + 1, platform::KeyCode::Space, false);
  RunScript();
  Frames(1);
  // The clock was already paused, so a space that got through would have set it running.
  EXPECT_TRUE(CorvaneTools::ECSGame::GameTime::paused()) << "the clock is left as it was";
  field->DeactivateInputField();
  CorvaneTools::ECSGame::GameTime::Unpause();
}

TEST_F(StandardItemsTest, TheChosenSpeedsButtonIsTheGreenOne) {
  auto* time = Build<GameTimeDebugView>(GameTimeDebugView::kTemplatePath);
  ASSERT_EQ(time->speedButtons.size(), std::size(GameTimeDebugView::kSpeeds));
  auto green = [&](size_t i) {
    return time->speedButtons[i]->sceneObject().GetComponent<platform::UIImage>()->color == DebugColors::green;
  };
  Frames(1);
  // Speed 1 is at index 2 of kSpeeds and speed 8 at index 5.
  EXPECT_TRUE(green(2)) << "x1 at start";
  GameTimeDebugView::SetSpeed(8);
  Frames(1);
  for (size_t i = 0; i < time->speedButtons.size(); ++i) EXPECT_EQ(green(i), i == 5) << i;
  // The chosen speed outlives this test, so it is put back to normal.
  GameTimeDebugView::SetSpeed(1);
  DebugSettings::UseDefaults();
}

TEST_F(StandardItemsTest, NumberFieldsApplyOnlyWhatParses) {
  auto* net = Build<InternetDebugView>(InternetDebugView::kTemplatePath);
  ASSERT_TRUE(net && net->delayField);
  // A reference to the live setting, so each SetText below shows at once whether it was applied.
  float& delay = CorvaneTools::services::CVTSettings::instance().simulatedInternetDelay;
  EXPECT_EQ(net->delayField->text(), "0.5") << "shows the setting";
  struct Case {
    const char* text;
    float expected;
  } cases[] = {{"2,5", 2.5f}, {"abc", 2.5f}, {"3s", 2.5f}, {"-1", 2.5f}, {"61", 2.5f}, {"0", 0}};
  // The order matters: the first text sets 2.5, the refused ones must leave it there, and 0 is
  // accepted as the lowest value.
  for (const Case& c : cases) {
    net->delayField->SetText(c.text);
    EXPECT_FLOAT_EQ(delay, c.expected) << c.text;
  }

  auto* item = Build<TargetFrameRateDebugView>(TargetFrameRateDebugView::kTemplatePath);
  ASSERT_NE(item, nullptr);
  auto* fps = item->sceneObject().GetComponentInChildren<TargetFrameRateView>();
  auto* sleeps = item->sceneObject().GetComponentInChildren<DebugSleepsView>();
  ASSERT_TRUE(fps && sleeps);
  test_support::LogCapture log;
  engine->SetTargetFrameRate(60);
  fps->field->SetText("x30");
  fps->OnSetPressed();
  // x30 is refused as a whole; its digits are not picked out.
  EXPECT_EQ(engine->targetFrameRate(), 60);
  fps->field->SetText("30");
  fps->OnSetPressed();
  EXPECT_EQ(engine->targetFrameRate(), 30);
  EXPECT_TRUE(log.Has({"change targetFrameRate from 60 to 30"}));
  EXPECT_EQ(fps->label->text, "TgtFrameRate = 30");

  int slept = 0;
  // Stands in for the real sleep and adds up the milliseconds, so two frames at 7 give 14 without
  // any waiting.
  DebugSleeps::sleeper = [&](int ms) { slept += ms; };
  sleeps->field->SetText("7");
  sleeps->OnSetPressed();
  ASSERT_NE(DebugSleeps::instance, nullptr);
  EXPECT_EQ(DebugSleeps::instance->sceneObject().name(), "DebugSleeps");
  Frames(2);
  EXPECT_EQ(slept, 14);
  EXPECT_EQ(sleeps->label->text, "sleep = 7");
  EXPECT_TRUE(log.Has({"change sleep from 0 to 7"}));
  for (const char* refused : {"100000", "1001", "-5"}) {
    sleeps->field->SetText(refused);
    sleeps->OnSetPressed();
    EXPECT_EQ(DebugSleeps::sleepMS, 7) << refused << ": a frame that long leaves no way to undo it";
  }
  // 1000 is the highest sleep accepted, as 1001 was refused above.
  sleeps->field->SetText("1000");
  sleeps->OnSetPressed();
  EXPECT_EQ(DebugSleeps::sleepMS, 1000);
  sleeps->field->SetText("0");
  sleeps->OnSetPressed();
  // The sleeper refers to the local slept and must not outlive this test. The sleep is set to 0
  // first, so no frame sleeps for real afterwards.
  DebugSleeps::sleeper = nullptr;
}

TEST(ResolutonView, OffersTheCurrentAndSevenReductionsOfTwoThirds) {
  const auto e = ResolutonView::Entries({1080, 1920, 60});
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[1], (Resolution{720, 1280, 60}));
  EXPECT_EQ(e[2], (Resolution{480, 853, 60}));
  // Each step takes two thirds of the one before and drops the fraction: 1080, 720, 480, 320, 213,
  // 142, 94, 62. Scaling the first size in one go would give 63.
  EXPECT_EQ(e[7], (Resolution{62, 112, 60}));
  EXPECT_EQ(ResolutionsDropdown::Text({540, 960, 60}), "540x960 60Hz");
}

// A small scene: a level with a boat, an inactive bank and an unnamed root, and the switcher
// on the canvas with the event dispatcher and the main camera.
class SceneSwitcherTest : public StandardItemsTest {
 protected:
  void SetUp() override {
    StandardItemsTest::SetUp();
    camera = engine->CreateObject("Main Camera");
    camera->AddComponent<platform::Camera>()->isMainCamera = true;
    level = engine->CreateObject("Level");
    boat = engine->CreateObject("Boat", level);
    bank = engine->CreateObject("Bank", level);
    buoy = engine->CreateObject("Buoy", bank);
    // Switched off after Buoy was added, so Buoy keeps its own flag on and is off only through its
    // parent.
    bank->SetActive(false);
    engine->CreateObject("New Game Object");
    // Built last, so the switcher finds the whole scene when it first lists the roots.
    chroma = Build<ChromaKeyDebugView>(ChromaKeyDebugView::kTemplatePath);
    view = chroma->sceneDisabling.get();
  }
  // Finds the active row showing an object of that name, or null. Rows that are switched off are
  // passed over, as they may still point at an object from an earlier list. Look a row up again
  // after moving to another level.
  TransformView* Row(const std::string& name) {
    for (TransformView* r : view->transformViews)
      if (r->sceneObject().activeSelf() && r->curr && r->curr->name() == name) return r;
    return nullptr;
  }
  platform::SceneObject *camera = nullptr, *level = nullptr, *boat = nullptr, *bank = nullptr, *buoy = nullptr;
  ChromaKeyDebugView* chroma = nullptr;
  SceneDisablingView* view = nullptr;
};

TEST_F(SceneSwitcherTest, ListsTheRootsAndRefusesToSwitchWhatThePanelNeeds) {
  EXPECT_EQ(view->depthLabel->text, "0");
  EXPECT_EQ(view->pathLabel->text, "");
  EXPECT_FALSE(view->backParent->activeSelf());
  // A root with this default name is left out of the list.
  EXPECT_EQ(Row("New Game Object"), nullptr);
  ASSERT_NE(Row("Level"), nullptr);
  for (const char* guarded : {"Canvas", "Main Camera", "EventSystem"}) {
    SCOPED_TRACE(guarded);
    TransformView* row = Row(guarded);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->enabledCheckbox->interactable);
    // Goes past the locked checkbox, since SetTransformEnabled has to refuse by itself.
    view->SetTransformEnabled(row->curr.get(), false);
    EXPECT_TRUE(row->curr->activeSelf()) << "protected objects stay on";
  }
  EXPECT_TRUE(Row("Level")->enabledCheckbox->interactable);

  // A switched-off root stays listed after the tab is shown again, so it can come back.
  Row("Level")->enabledCheckbox->SetIsOn(false);
  EXPECT_FALSE(level->activeSelf());
  // Switching the item off and on stands for leaving its tab and coming back.
  chroma->sceneObject().SetActive(false);
  chroma->sceneObject().SetActive(true);
  ASSERT_NE(Row("Level"), nullptr);
  EXPECT_FALSE(Row("Level")->enabledCheckbox->isOn());
  Row("Level")->enabledCheckbox->SetIsOn(true);
  EXPECT_TRUE(level->activeSelf());
}

TEST_F(SceneSwitcherTest, WalksDownAndUpAndLeavesChildrenOfInactiveParentsAlone) {
  Row("Level")->OnToChildrenPressed();
  EXPECT_EQ(view->depthLabel->text, "1");
  EXPECT_EQ(view->pathLabel->text, "Level");
  EXPECT_TRUE(view->backParent->activeSelf());
  EXPECT_EQ(Row("Bank")->childCountLabel->text, "1");
  // Boat has no children, so its row offers no way down.
  EXPECT_FALSE(Row("Boat")->toChildrenParent->activeSelf());
  Row("Bank")->OnToChildrenPressed();
  EXPECT_EQ(view->depthLabel->text, "2");
  EXPECT_EQ(view->pathLabel->text, "Level->Bank");

  TransformView* row = Row("Buoy");
  ASSERT_NE(row, nullptr);
  // The checkbox shows whether the object is active in the scene, not its own flag.
  EXPECT_FALSE(row->enabledCheckbox->isOn()) << "on itself, off through its parent";
  int raised = 0;
  view->onSetTransformEnabled.Subscribe([&](platform::SceneObject*, bool) { ++raised; });
  row->enabledCheckbox->SetIsOn(true);
  // The checkbox falls back to off because Bank is still inactive. Buoy's own flag was already on,
  // so there is no change to announce.
  EXPECT_FALSE(row->enabledCheckbox->isOn());
  EXPECT_TRUE(buoy->activeSelf());
  EXPECT_EQ(raised, 0) << "switching it on changes nothing";

  buoy->SetActive(false);
  // Buoy was changed behind the switcher's back, so its rows are refreshed before the next click.
  view->UpdateView();
  Row("Buoy")->enabledCheckbox->SetIsOn(true);
  EXPECT_TRUE(buoy->activeSelf()) << "its own flag is set";
  EXPECT_FALSE(buoy->activeInHierarchy()) << "but its parent keeps it off";
  EXPECT_EQ(raised, 1);

  view->OnToParentPressed();
  view->OnToParentPressed();
  EXPECT_EQ(view->depthLabel->text, "0");
  // The depth counts the object itself, so Buoy is at 3, while the label read 2 when the list
  // showed Bank's children.
  EXPECT_EQ(SceneDisablingView::GetDepthPath(buoy), std::make_pair(3, std::string("Level->Bank->Buoy")));
}

}  // namespace
