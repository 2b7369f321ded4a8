#include <gtest/gtest.h>

#include <map>

#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/NativeWindow.h"
#include "CorvaneTools/ui/OpenWindowButton.h"
#include "CorvaneTools/ui/UI.h"
#include "CorvaneTools/ui/WindowCustomization.h"
#include "CorvaneTools/ui/Windows.h"
#include "CorvaneTools/ui/YesNoWindow.h"
#include "platform/ui/Selectable.h"
#include "tests/CorvaneTools/ui/UiFrameworkFixture.h"

namespace {

using namespace CorvaneTools::ui;
using platform::SceneObject;
using ui_framework_test::LogCapture;
using ui_framework_test::UiFrameworkFixture;

class MenuWindow : public Window {};
class EndLevelWindow : public Window {};
class WinWindow : public EndLevelWindow {};
class LoseWindow : public EndLevelWindow {};

/// Opens a window from its Update, and notes whether the dim background showed at that moment.
class OpenerInUpdate : public platform::Component {
 public:
  Window* target = nullptr;
  SceneObject* back = nullptr;
  bool open = false;
  bool backWhenOpened = true;
  void Update() override {
    if (!open) return;
    open = false;
    target->SetShown(true);
    backWhenOpened = back->activeSelf();
  }
};

class WindowsTest : public UiFrameworkFixture {
 protected:
  void SetUp() override {
    UiFrameworkFixture::SetUp();
    // Built as a scene is: every window exists before the stack wakes and collects them.
    platform::Engine::BuildScope scope(*engine);
    stackObject = engine->CreateObject("Windows", canvasObject);
    back = &platform::UIFactory::CreateDim(stackObject, "Back")->sceneObject();
    menu = Add<MenuWindow>("Menu");
    win = Add<WinWindow>("Win");
    lose = Add<LoseWindow>("Lose");
    stack = stackObject->AddComponent<Windows>();
    stack->backParent = back;
  }
  template <class T>
  T* Add(const std::string& name, bool shown = false) {
    SceneObject* o = engine->CreateObject(name, stackObject);
    platform::EnsureRectTransform(*o);
    T* w = o->AddComponent<T>();
    o->SetActive(shown);
    return w;
  }
  SceneObject* stackObject = nullptr;
  SceneObject* back = nullptr;
  Windows* stack = nullptr;
  MenuWindow* menu = nullptr;
  WinWindow* win = nullptr;
  LoseWindow* lose = nullptr;
};

TEST_F(WindowsTest, ShowingHidesTheOthersUnlessTheWindowOpensOnTop) {
  ASSERT_EQ(stack->windows.size(), 3u);
  EXPECT_EQ(Windows::instance(), stack);
  menu->SetShown(true);
  win->SetShown(true);  // closeOthers: the menu goes
  EXPECT_FALSE(menu->shown());
  EXPECT_TRUE(win->shown());
  lose->SetShown(true);  // a window of a sibling derived type goes too
  EXPECT_FALSE(win->shown());

  lose->closeOthers = false;
  win->SetShown(true);
  lose->SetShown(true);  // on top: the win window stays
  EXPECT_TRUE(win->shown());
  EXPECT_TRUE(lose->shown());
  Windows::CloseAllBut(lose);
  EXPECT_FALSE(win->shown());
  EXPECT_TRUE(lose->shown());
  Windows::CloseAll();
  EXPECT_FALSE(Windows::anyShown());
}

TEST_F(WindowsTest, AWindowThatOpensAnotherWhileShowingEndsHiddenWithItsContentAsleep) {
  // While the lose window shows, its redirect opens the menu, which closes the lose window again.
  struct Redirect : platform::Component {
    Window* to = nullptr;
    void OnEnable() override {
      if (Window* w = std::exchange(to, nullptr)) w->SetShown(true);
    }
  };
  struct Content : platform::Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
  };
  lose->sceneObject().AddComponent<Redirect>()->to = menu;
  SceneObject* contentObject = engine->CreateObject("Content", &lose->sceneObject());
  auto* content = contentObject->AddComponent<Content>();
  auto* after = lose->sceneObject().AddComponent<Content>();  // after the redirect on the same object

  win->SetShown(true);
  lose->SetShown(true);
  EXPECT_TRUE(menu->shown());
  EXPECT_FALSE(lose->shown());
  EXPECT_FALSE(win->shown());
  for (Content* c : {content, after}) {
    EXPECT_FALSE(c->isActiveAndEnabled());
    EXPECT_EQ(c->enables, c->disables) << "content of a hidden window must not count as enabled";
  }

  // Shown again without the redirect, the content wakes once and goes to sleep once.
  lose->SetShown(true);
  EXPECT_FALSE(menu->shown());
  for (Content* c : {content, after}) {
    EXPECT_TRUE(c->isActiveAndEnabled());
    EXPECT_EQ(c->enables - c->disables, 1);
  }
  Windows::CloseAll();
  for (Content* c : {content, after}) EXPECT_EQ(c->enables, c->disables);
}

TEST_F(WindowsTest, LookupsByTypeNameDerivedTypesAndOrientation) {
  EXPECT_EQ(Window::Get<WinWindow>(), win);
  EXPECT_EQ(Window::Get<EndLevelWindow>(), nullptr);  // exact type only
  EXPECT_EQ(Window::Show<EndLevelWindow>(), win);     // the first of the type or a subtype
  EXPECT_TRUE(win->shown());
  EXPECT_EQ(Windows::Get<EndLevelWindow>(nullptr, true), win);
  EXPECT_EQ(Windows::Get("Lose"), lose);
  EXPECT_EQ(Windows::Get("Nothing"), nullptr);
  EXPECT_THROW(Window::Show<YesNoWindow>(), std::logic_error);

  // A portrait-only variant is skipped on a landscape screen; a landscape one is found.
  win->orientation = WindowOrientation::Portrait;
  LoseWindow* wide = Add<LoseWindow>("LoseWide");
  stack->windows.emplace_back(wide);
  wide->orientation = WindowOrientation::Landscape;
  lose->orientation = WindowOrientation::Portrait;
  platform::Screen::SetSize(1920, 1080);
  EXPECT_EQ(Windows::screenOrientation(), WindowOrientation::Landscape);
  EXPECT_EQ(Windows::Get<EndLevelWindow>(nullptr, true), wide);
  EXPECT_EQ(Windows::Get("Win"), nullptr);
  EXPECT_TRUE(Windows::anyShown());  // the hidden variant still counts as shown
  platform::Screen::SetOrientation(platform::ScreenOrientation::PortraitUpsideDown);
  EXPECT_EQ(Windows::Get<EndLevelWindow>(nullptr, true), win);
}

TEST_F(WindowsTest, TemplatesAreCopiedOnceHiddenUnderTheStack) {
  int built = 0, woken = 0;
  struct Probe : platform::Component {
    int* woken = nullptr;
    void Awake() override { ++*woken; }
  };
  platform::Template tpl("Question", [&](SceneObject& root) {
    ++built;
    platform::EnsureRectTransform(root);
    root.AddComponent<YesNoWindow>();
    root.AddComponent<Probe>()->woken = &woken;
  });
  YesNoWindow* q = Windows::Get<YesNoWindow>(&tpl);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->sceneObject().parent(), stackObject);
  EXPECT_FALSE(q->shown());
  EXPECT_EQ(woken, 0);  // wakes when first shown
  EXPECT_EQ(Windows::Get<YesNoWindow>(&tpl), q);
  EXPECT_EQ(built, 1);
  q->SetShown(true);
  EXPECT_EQ(woken, 1);

  LogCapture log;
  platform::Template empty("Empty", [](SceneObject&) {});
  EXPECT_EQ(Windows::Get<MessageWindow>(&empty), nullptr);
  EXPECT_TRUE(log.Has("has no window of type"));
}

TEST_F(WindowsTest, DimBackgroundFollowsTheStackInTheLateStep) {
  auto* opener = engine->CreateObject("Opener")->AddComponent<OpenerInUpdate>();
  opener->target = win;
  opener->back = back;
  engine->Frame();
  EXPECT_FALSE(back->activeSelf());
  EXPECT_TRUE(Windows::nothingShownAfterLoop);
  EXPECT_TRUE(Windows::inputNotBlocked());

  opener->open = true;
  engine->Frame();
  EXPECT_FALSE(opener->backWhenOpened);  // not yet in the frame's update
  EXPECT_TRUE(back->activeSelf());       // shown by the late step of that frame
  EXPECT_FALSE(Windows::nothingShownAfterLoop);

  win->SetShown(false);
  EXPECT_FALSE(Windows::inputNotBlocked());  // a window was open at the end of the last frame
  EXPECT_TRUE(back->activeSelf());
  engine->Frame();
  EXPECT_FALSE(back->activeSelf());
  EXPECT_TRUE(Windows::inputNotBlocked());
}

TEST_F(WindowsTest, ShowWithDelayWaitsRealTimeWhileTheGameIsPaused) {
  engine->SetTimeScale(0);
  Window::ShowWithDelay<EndLevelWindow>(0.5f);  // a derived type is found
  Frames(28);
  EXPECT_FALSE(win->shown());
  Frames(4);
  EXPECT_TRUE(win->shown());
}

class QuestionTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Question", stackObject);
    platform::EnsureRectTransform(*o);
    yesNo = o->AddComponent<YesNoWindow>();
    yesNo->question = platform::UIFactory::CreateLabel(o, "Text", "", 40, {600, 200});
    yesNo->yesButton = platform::UIFactory::CreateButton(o, "Yes", "Yes", {300, 150}, {0, 1, 0, 1});
    yesNo->yesButton->transform().localPosition = {-200, -300, 0};
    yesNo->noButton = platform::UIFactory::CreateButton(o, "No", "No", {300, 150}, {1, 0, 0, 1});
    yesNo->noButton->transform().localPosition = {200, -300, 0};
    o->SetActive(false);
    stack->windows.emplace_back(yesNo);
  }
  /// Starts the question and returns its result slot.
  std::shared_ptr<bool> Ask(const std::string& text) {
    auto op = YesNoWindow::Show(text);
    engine->RunRoutine(std::move(op.routine()));
    return op.value();
  }
  YesNoWindow* yesNo = nullptr;
};

TEST_F(QuestionTest, TheAnswerIsTheButtonPressedOrThePreviousAnswer) {
  auto first = Ask("Really?");
  EXPECT_TRUE(yesNo->shown());
  EXPECT_EQ(yesNo->question->text, "Really?");
  // Closed by another window before any answer: false, the value from no previous use.
  win->SetShown(true);
  Frames(1);
  EXPECT_FALSE(*first);

  auto second = Ask("Sure?");
  input.Tap(next(), Screen({-200, -300}));
  RunScript();
  Frames(1);
  EXPECT_FALSE(yesNo->shown());
  EXPECT_TRUE(*second);

  // Closed from outside: the answer of the previous use, yes.
  auto third = Ask("Again?");
  Windows::CloseAll();
  Frames(1);
  EXPECT_TRUE(*third);

  auto fourth = Ask("Last?");
  input.Tap(next(), Screen({200, -300}));
  RunScript();
  Frames(1);
  EXPECT_FALSE(*fourth);
}

TEST_F(QuestionTest, AwaitingTheQuestionFromAnotherRoutine) {
  bool answered = false, answer = false;
  auto asker = [&]() -> platform::Routine {
    answer = co_await YesNoWindow::Show("Quit?");
    answered = true;
  };
  engine->RunRoutine(asker());
  Frames(3);
  EXPECT_FALSE(answered);
  yesNo->OnYesPressed();
  Frames(1);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(answer);
}

TEST_F(WindowsTest, MessageWindowComesFromItsResourceTemplate) {
  platform::Resources::Unregister(MessageWindow::kResourcePath);  // another test may have left the default one
  LogCapture log;
  EXPECT_EQ(MessageWindow::Show("none yet"), nullptr);
  EXPECT_TRUE(log.Has("MessageWindow"));
  platform::Resources::Register(MessageWindow::kResourcePath, [](SceneObject& root) {
    platform::EnsureRectTransform(root);
    auto* w = root.AddComponent<MessageWindow>();
    w->message = platform::UIFactory::CreateLabel(&root, "Message", "", 40, {600, 200});
    w->okButton = platform::UIFactory::CreateButton(&root, "OK", "OK", {300, 150}, {0, 1, 0, 1});
  });
  MessageWindow* m = MessageWindow::Show("Saved!");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->shown());
  EXPECT_EQ(m->message->text, "Saved!");
  EXPECT_EQ(MessageWindow::Show("Again"), m);  // made once
  m->okButton->Press();
  EXPECT_FALSE(m->shown());
  platform::Resources::Unregister(MessageWindow::kResourcePath);
}

TEST_F(WindowsTest, NativeWindowsAreBuiltForOneShowingAndOpenWindowButtonsOpenByName) {
  platform::Resources::Register("Native/Test", [](SceneObject& root) {
    platform::EnsureRectTransform(root);
    root.AddComponent<platform::Canvas>()->sortingOrder = 10;
    auto* w = root.AddComponent<NativeWindow>();
    w->close = platform::UIFactory::CreateButton(&root, "Close", "X", {100, 100}, {1, 0, 0, 1});
  });
  NativeWindow* n = NativeWindow::Show("Native/Test");
  ASSERT_NE(n, nullptr);
  platform::Ref<SceneObject> root(&n->sceneObject());
  EXPECT_EQ(root->parent(), nullptr);
  n->close->Press();
  Frames(1);
  EXPECT_FALSE(root);
  {
    LogCapture log;
    EXPECT_EQ(NativeWindow::Show("Native/Missing"), nullptr);
    EXPECT_TRUE(log.Has("Native/Missing"));
  }
  platform::Resources::Unregister("Native/Test");

  platform::Button* b = platform::UIFactory::CreateButton(canvasObject, "Open", "Open", {200, 100}, {1, 1, 1, 1});
  b->sceneObject().AddComponent<OpenWindowButton>()->windowName = "Lose";
  b->Press();
  EXPECT_TRUE(lose->shown());
}

TEST_F(WindowsTest, DelayPressingIgnoresPressesForThreeFrames) {
  UI* gate = UI::EnsureInited();
  EXPECT_EQ(UI::instance(), gate);
  int clicks = 0;
  platform::Button* b = platform::UIFactory::CreateButton(canvasObject, "Button", "Go", {400, 200}, {1, 1, 1, 1});
  b->onClick.Subscribe([&] { ++clicks; });
  Frames(1);
  UI::DelayPressing(UI::FramesDelay);
  // A tap (press and release) in each of the three frames after the call, as fingers 0, 1, 2.
  for (int i = 0; i < 3; ++i) {
    input.Press(next() + i, Screen({0, 0}), i);
    input.Release(next() + i + 1, Screen({0, 0}), i);
  }
  Frames(2);
  EXPECT_FALSE(UI::pressEnabled());
  Frames(1);
  EXPECT_TRUE(UI::pressEnabled());  // open again for the fourth frame
  EXPECT_EQ(clicks, 0);
  Frames(1);
  EXPECT_EQ(clicks, 0);  // the last finger lifts now, but it went down while the gate was shut
  input.Tap(next(), Screen({0, 0}), 5);
  RunScript();
  EXPECT_EQ(clicks, 1);

  UI::SetPressEnabled(false);
  input.Tap(next(), Screen({0, 0}), 6);
  RunScript();
  EXPECT_EQ(clicks, 1);
  UI::SetPressEnabled(true);
  input.Tap(next() + 1, Screen({0, 0}), 7);
  RunScript();
  EXPECT_EQ(clicks, 2);
}

/// Calls DelayPressing from the chosen step of one frame, and notes whether the event dispatcher
/// was on during each frame's Update (where it handles presses).
class DelayCaller : public platform::Component {
 public:
  enum class From { Update, LateUpdate, EndOfFrame };
  From from = From::Update;
  long long frame = -1;
  std::map<long long, bool> dispatcherOn;

  void Update() override {
    dispatcherOn[Now()] = platform::EventSystem::current() && platform::EventSystem::current()->enabled();
    if (Now() != frame) return;
    if (from == From::Update) UI::DelayPressing(UI::FramesDelay);
    if (from == From::EndOfFrame) StartRoutine(AtEndOfFrame());
  }
  void LateUpdate() override {
    if (Now() == frame && from == From::LateUpdate) UI::DelayPressing(UI::FramesDelay);
  }

 private:
  long long Now() const { return sceneObject().engine().frameCount(); }
  static platform::Routine AtEndOfFrame() {
    co_await platform::WaitForEndOfFrame{};
    UI::DelayPressing(UI::FramesDelay);
  }
};

TEST_F(WindowsTest, DelayPressingIgnoresTheNextThreeFramesWhereverTheCallerRuns) {
  // Components run in creation order: `before` runs its steps ahead of the gate, `after` behind it.
  auto* before = engine->CreateObject("Before")->AddComponent<DelayCaller>();
  UI::EnsureInited();
  auto* after = engine->CreateObject("After")->AddComponent<DelayCaller>();
  int clicks = 0;
  bool delayOnClick = false;
  platform::Button* b = platform::UIFactory::CreateButton(canvasObject, "Button", "Go", {400, 200}, {1, 1, 1, 1});
  b->onClick.Subscribe([&] {
    ++clicks;
    if (std::exchange(delayOnClick, false)) UI::DelayPressing(UI::FramesDelay);
  });
  Frames(2);

  struct Case {
    const char* name;
    DelayCaller* caller;  // null: the click handler, or between frames
    DelayCaller::From from;
    bool betweenFrames = false;
  };
  const Case cases[] = {
      {"a click handler", nullptr, DelayCaller::From::Update},
      {"an Update", before, DelayCaller::From::Update},
      {"a LateUpdate ahead of the gate's", before, DelayCaller::From::LateUpdate},
      {"a LateUpdate behind the gate's", after, DelayCaller::From::LateUpdate},
      {"a routine at the end of the frame", after, DelayCaller::From::EndOfFrame},
      {"between frames", nullptr, DelayCaller::From::Update, true},
  };
  int finger = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long f = next() + 1;  // the frame of the call
    const bool byClick = !c.caller && !c.betweenFrames;
    if (c.caller) {
      c.caller->from = c.from;
      c.caller->frame = f;
    } else if (byClick) {
      delayOnClick = true;
      input.Press(f - 1, Screen({0, 0}), finger);
      input.Release(f, Screen({0, 0}), finger++);
    }
    const int clicksBefore = clicks;
    while (engine->frameCount() < f) engine->Frame();
    if (c.betweenFrames) UI::DelayPressing(UI::FramesDelay);
    EXPECT_EQ(clicks, clicksBefore + (byClick ? 1 : 0));
    // A tap goes down in each of the four following frames: only the fourth one counts.
    for (int k = 1; k <= 4; ++k) input.Tap(f + k, Screen({0, 0}), finger++);
    Frames(6);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(after->dispatcherOn[f + k], k > 3) << "frame " << k << " after the call";
    EXPECT_EQ(clicks, clicksBefore + (byClick ? 2 : 1));
  }
}

TEST_F(WindowsTest, MessageWindowCustomizationAppliesOnlyWhatIsPresent) {
  auto& settings = MessageWindowSettings::UseDefaults();
  settings.headerFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  settings.windowPic = "RoundedRect24";
  settings.buttonPic = "NoSuchPicture";
  LogCapture log;
  MessageWindowCustomization* custom = nullptr;
  platform::UIText* header = nullptr;
  platform::UIImage* button = nullptr;
  {
    platform::Engine::BuildScope scope(*engine);
    SceneObject* o = engine->CreateObject("Custom", canvasObject);
    header = platform::UIFactory::CreateLabel(o, "Header", "Hi", 40, {400, 100});
    button = platform::UIFactory::CreateImage(o, "Button", {200, 100}, {1, 1, 1, 1});
    custom = o->AddComponent<MessageWindowCustomization>();
    custom->header = header;
    custom->button = button;  // no window image and no message text: those are skipped
  }
  EXPECT_EQ(header->font, platform::UIFont::Load(settings.headerFont));
  EXPECT_EQ(button->sprite, nullptr);  // the picture is unknown
  EXPECT_TRUE(log.Has("NoSuchPicture"));
  // Both present: assigned; either missing: nothing.
  auto pic = platform::ProceduralSprites::Find("Star");
  WindowCustomization::SetPic(button, pic);
  EXPECT_EQ(button->sprite, pic);
  WindowCustomization::SetPic(button, nullptr);
  EXPECT_EQ(button->sprite, pic);
  WindowCustomization::SetFont(nullptr, platform::UIFont::Default());
  MessageWindowSettings::UseDefaults();
}

}  // namespace

TEST(WindowsFit, TheScaleFitsTheDesignInTheSafeAreaAndNeverGrows) {
  struct Case {
    glm::vec2 safe, design;
    float scale;
  };
  const Case cases[] = {
      {{1080, 1920}, {1080, 1920}, 1.0f},    // the reference screen
      {{1440, 2560}, {1080, 1920}, 1.0f},    // a larger one: not grown
      {{1920, 1080}, {1080, 1920}, 0.5625f}, // turned: the short side decides
      {{1176, 1763}, {1000, 1440}, 1.0f},    // content smaller than the screen
      {{1920, 1080}, {1000, 1440}, 0.75f},
      {{1000, 1000}, {0, 0}, 1.0f},          // no design size: left alone
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Windows::FitScale(c.safe, c.design), c.scale) << c.safe.x << "x" << c.safe.y;
}

class FitWindow : public Window {};

TEST_F(WindowsTest, EveryWindowOfTheStackCoversTheSafeAreaScaledToFit) {
  // A wide screen with a cut-out on the left: the canvas is 1920 x 1080 units.
  platform::Screen::SetSize(1280, 720);
  platform::Screen::SetSafeArea(platform::Rect{80, 0, 1200, 720});
  // One shown through the stack, one made from a template, one switched on directly.
  win->SetShown(true);
  static const platform::Template tpl("FitWindow", [](SceneObject& root) {
    platform::EnsureRectTransform(root);
    root.AddComponent<FitWindow>()->designSize = {1000, 1440};
  });
  auto* made = Window::Show<FitWindow>(&tpl);
  ASSERT_NE(made, nullptr);
  made->closeOthers = false;
  menu->closeOthers = false;
  menu->sceneObject().SetActive(true);
  engine->Frame();
  canvas->UpdateLayout();
  const auto screenRect = [](const Window& w) {
    const auto c = static_cast<const platform::RectTransform&>(w.transform()).GetWorldCorners();
    return platform::Rect::MinMax(glm::vec2(c[0]), glm::vec2(c[2]));
  };
  for (Window* w : std::initializer_list<Window*>{menu, made}) {
    const platform::Rect r = screenRect(*w);
    EXPECT_NEAR(r.x, 80, 0.01f);
    EXPECT_NEAR(r.y, 0, 0.01f);
    EXPECT_NEAR(r.width, 1200, 0.01f);
    EXPECT_NEAR(r.height, 720, 0.01f);
  }
  // 1080 canvas units of height: the reference design shrinks to 0.5625, the smaller one to 0.75.
  EXPECT_FLOAT_EQ(menu->transform().localScale.x, 0.5625f);
  EXPECT_FLOAT_EQ(made->transform().localScale.x, 0.75f);
  // Laid out otherwise on a wide screen, with less height needed there.
  made->designSizeWide = {2000, 1350};
  engine->Frame();
  EXPECT_FLOAT_EQ(made->transform().localScale.x, 0.8f);
  platform::Screen::SetSize(720, 1280);
  platform::Screen::SetSafeArea(std::nullopt);
  canvas->UpdateLayout();  // the canvas takes the new size (drawing does it each frame)
  engine->Frame();
  EXPECT_FLOAT_EQ(made->transform().localScale.x, 1.0f) << "tall again: designSize";
  platform::Screen::SetSize(1280, 720);
  // A window that opts out keeps what its builder gave it.
  win->fitSafeArea = false;
  auto& rt = static_cast<platform::RectTransform&>(win->transform());
  rt.Stretch();
  rt.localScale = glm::vec3(1.0f);
  win->SetShown(true);
  engine->Frame();
  EXPECT_FLOAT_EQ(win->transform().localScale.x, 1.0f);
  platform::Screen::SetSafeArea(std::nullopt);
}
