/*
 * Builds the developer panel's items for frame timing, resolution, simulated network delay and
 * common game actions, plus a play/pause control on its own canvas. RegisterFrameDebugItems
 * registers a builder for each template path; a builder lays out rows and connects their buttons
 * and dropdowns to small view components. Those views show the current state and pass the user's
 * choice on to the engine, the game clock or a static such as DebugSleeps::sleepMS, which does not
 * depend on a view staying alive.
 */
#include "CorvaneTools/devtools/FrameDebugItems.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/devtools/DebugItemLayout.h"
#include "CorvaneTools/devtools/DebugSettings.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/devtools/PerformanceDebugView.h"
#include "CorvaneTools/devtools/StandardDebugItems.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::devtools {
namespace {
const bool g_debug_sleepsReset = platform::ProcessState::RegisterLastingReset("debug sleeps", [] {
  DebugSleeps::sleepMS = 0;
});
}  // namespace

namespace {
using platform::SceneObject;
using platform::UIFactory;

// A missing field gives empty text, which TryParseInt refuses, so the Set handlers need no null
// check of their own.
std::string Label(const platform::Ref<platform::InputField>& field) { return field ? field->text() : std::string(); }
}  // namespace

// ---- play / pause -------------------------------------------------------------------------

bool PlayPauseView::ShownInDebug() { return platform::PlayerPrefs::GetInt(kShownKey, 1) == 1; }

// The choice is stored first because shouldBeShown reads it back from the preferences. A live
// control follows at once; in a release build it stays hidden whatever was stored.
void PlayPauseView::SetShownInDebug(bool shown) {
  platform::PlayerPrefs::SetInt(kShownKey, shown ? 1 : 0);
  if (instance && instance->root) instance->root->SetActive(shouldBeShown());
}

bool PlayPauseView::shouldBeShown() { return ShownInDebug() && !services::BuildMode::release(); }

PlayPauseView* PlayPauseView::Create(platform::Engine& engine) {
  // A second call returns the existing control, which Awake recorded, instead of stacking another
  // canvas.
  if (instance) return instance;
  platform::Canvas* canvas = UIFactory::CreateCanvas(engine, "PlayPauseCanvas", 29000);
  SceneObject& holder = canvas->sceneObject();
  holder.DontDestroyOnLoad();
  platform::RectTransform& r = UIFactory::CreateRect(&holder, "PlayPause", {130, 130});
  // Bottom left: the top corners belong to the game (money counter, an ad's close button) and to
  // the panel's opening gesture.
  r.SetAnchors({0, 0}, {0, 0});
  // With anchor and pivot both at the bottom-left corner, the position is the gap to the screen
  // edges: the 130-unit square covers 24 to 154 on both axes.
  r.SetPivot({0, 0});
  r.SetAnchoredPosition({24, 24});
  platform::Button* play = UIFactory::CreateButton(&r.sceneObject(), "Play", ">", {130, 130}, DebugColors::green);
  platform::Button* pause = UIFactory::CreateButton(&r.sceneObject(), "Pause", "II", {130, 130}, DebugColors::grey);
  play->onClick.Subscribe([] { ECSGame::GameTime::Unpause(); });
  pause->onClick.Subscribe([] { ECSGame::GameTime::Pause(); });
  // The view sits on the holder, while showing and hiding switches the root below it, so hiding
  // the buttons does not deactivate the view's own object.
  auto* view = holder.AddComponent<PlayPauseView>();
  view->root = &r.sceneObject();
  view->playButton = &play->sceneObject();
  view->pauseButton = &pause->sceneObject();
  view->root->SetActive(shouldBeShown());
  return view;
}

void PlayPauseView::Awake() { instance = this; }

void PlayPauseView::Update() {
  if (!root || !root->activeInHierarchy()) return;
  // Windows are modal: the control stays out of their way (and off their buttons) while one shows.
  const bool window = ui::Windows::anyShown();
  const bool paused = ECSGame::GameTime::paused();
  // At most one button is active: Play while paused, Pause while running, neither while a window
  // shows. Comparing with activeSelf first limits SetActive to real changes.
  if (playButton && playButton->activeSelf() != (paused && !window)) playButton->SetActive(paused && !window);
  if (pauseButton && pauseButton->activeSelf() != (!paused && !window)) pauseButton->SetActive(!paused && !window);
}

// The check keeps a dying view from clearing the pointer to a newer one.
void PlayPauseView::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DebugStopTime::Update() {
  // Text input is tested on both press and release. A key typed into a field that closes before
  // the key comes up would otherwise toggle the pause.
  if (platform::Input::GetKeyDown(key)) pressedOutsideText_ = !platform::Input::textInputActive();
  if (!platform::Input::GetKeyUp(key)) return;
  const bool toggle = pressedOutsideText_ && !platform::Input::textInputActive();
  // Cleared so that a later release without a new press seen here cannot toggle again.
  pressedOutsideText_ = false;
  if (toggle) ECSGame::GameTime::SetPause(!ECSGame::GameTime::paused());
}

// ---- sleeps -------------------------------------------------------------------------------

void DebugSleeps::SetSleepMS(platform::Engine& engine, int ms) {
  // The sleeping object is made on the first positive value and then stays. Going back to 0 does
  // not destroy it; its Update just returns early.
  sleepMS = std::clamp(ms, 0, kMaxSleepMS);
  if (sleepMS > 0 && !instance) {
    SceneObject* o = engine.CreateObject("DebugSleeps");
    o->DontDestroyOnLoad();
    o->AddComponent<DebugSleeps>();
  }
}

void DebugSleeps::Awake() { instance = this; }

void DebugSleeps::Update() {
  if (sleepMS <= 0) return;
  // A sleeper, when set, takes the place of the real wait, so the delay can be observed without
  // blocking. Otherwise the thread running Update is held for the full time, which lengthens each
  // frame.
  if (sleeper)
    sleeper(sleepMS);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMS));
}

void DebugSleeps::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DebugSleepsView::Refresh() {
  if (label) label->text = "sleep = " + std::to_string(DebugSleeps::sleepMS);
}

void DebugSleepsView::OnSetPressed() {
  int ms = 0;
  // Out-of-range input is ignored here rather than clamped, so a typing slip leaves the present
  // sleep as it was; SetSleepMS clamps for its other callers.
  if (!TryParseInt(Label(field), ms) || ms < 0 || ms > DebugSleeps::kMaxSleepMS) return;
  // Logged before the change, while sleepMS still holds the old value.
  platform::Log::Info("change sleep from " + std::to_string(DebugSleeps::sleepMS) + " to " + std::to_string(ms));
  DebugSleeps::SetSleepMS(sceneObject().engine(), ms);
  Refresh();
}

// ---- frame rate, v-sync, resolution -------------------------------------------------------

void TargetFrameRateView::Refresh() {
  // The number comes from the engine, not from the typed text, so the label shows what is really
  // set.
  if (label) label->text = "TgtFrameRate = " + std::to_string(sceneObject().engine().targetFrameRate());
}

void TargetFrameRateView::OnSetPressed() {
  int fps = 0;
  // The sole check is that the text is a whole number; zero and negative values go on to the
  // engine.
  if (!TryParseInt(Label(field), fps)) return;
  platform::Engine& e = sceneObject().engine();
  platform::Log::Info("change targetFrameRate from " + std::to_string(e.targetFrameRate()) + " to " + std::to_string(fps));
  e.SetTargetFrameRate(fps);
  Refresh();
}

void VSyncView::OnEnable() {
  if (!dropdown) return;
  dropdown->options = kOptions;
  // A row's index is the v-sync count itself, as OnChosen passes it straight on. A count outside 0
  // to 4 is shown as the nearest end, and setting the row without notifying keeps the display from
  // changing the engine.
  dropdown->SetValueWithoutNotify(std::clamp(sceneObject().engine().vSyncCount(), 0, 4));
  dropdown->RefreshShownValue();
}

void VSyncView::OnChosen(int index) {
  platform::Engine& e = sceneObject().engine();
  platform::Log::Info("change vSyncCount from " + std::to_string(e.vSyncCount()) + " to " + std::to_string(index));
  e.SetVSyncCount(index);
}

void ResolutionSwitch::Apply(const Resolution& r) {
  // Rejected ahead of the hook too, so a replacement apply never receives an empty size.
  if (r.width <= 0 || r.height <= 0) return;
  if (apply)
    apply(r);
  else
    // Drawn at that size and scaled to the window, as a phone's lower resolution is; the window
    // itself keeps its size.
    platform::Camera::SetRenderResolution(glm::ivec2(r.width, r.height));
}

// The refresh rate is a fixed 60, not a reading from the display.
Resolution ResolutionSwitch::current() { return {platform::Screen::width(), platform::Screen::height(), 60}; }

std::vector<Resolution> ResolutionsDropdown::Supported() {
  return {{540, 960, 60}, {720, 1280, 60}, {1080, 1920, 60}, {1440, 2560, 60}};
}

std::string ResolutionsDropdown::Text(const Resolution& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " " + std::to_string(r.refreshRate) + "Hz";
}

// Rows are added in the order of resolutions, so OnChosen can use the row index directly. On a
// 1080x1920 screen row 2 is selected; a size that is not in the list leaves row 0 selected.
void ResolutionsDropdown::OnEnable() {
  resolutions = Supported();
  if (!dropdown) return;
  dropdown->options.clear();
  int chosen = 0;
  for (size_t i = 0; i < resolutions.size(); ++i) {
    dropdown->options.push_back(Text(resolutions[i]));
    if (resolutions[i].width == platform::Screen::width() && resolutions[i].height == platform::Screen::height())
      chosen = static_cast<int>(i);
  }
  dropdown->SetValueWithoutNotify(chosen);
  dropdown->RefreshShownValue();
}

void ResolutionsDropdown::OnChosen(int index) {
  // The row is checked because the list is empty until the first OnEnable.
  if (index < 0 || index >= static_cast<int>(resolutions.size())) return;
  const Resolution r = resolutions[static_cast<size_t>(index)];
  ResolutionSwitch::Apply(r);
  platform::Log::Info("Resolution changed to " + Text(r));
}

// Gives eight sizes, the current one first and each next one two thirds of the one before. Integer
// division drops the remainder at each step: 1080x1920 leads to 720x1280, 480x853, 320x568 and so
// on down to 62x112.
std::vector<Resolution> ResolutonView::Entries(const Resolution& current) {
  std::vector<Resolution> out{current};
  for (int i = 1; i < 8; ++i) {
    const Resolution& prev = out.back();
    // The new entry is computed from prev before push_back can reallocate the vector and leave
    // prev dangling.
    out.push_back({prev.width * 2 / 3, prev.height * 2 / 3, current.refreshRate});
  }
  return out;
}

void ResolutonView::OnEnable() {
  // Taken afresh on each enabling, so row 0 is the size at that moment. Choosing row 0 later
  // returns to that size, even after a smaller one was applied.
  entries = Entries(ResolutionSwitch::current());
  if (!dropdown) return;
  dropdown->options.clear();
  for (const Resolution& r : entries) dropdown->options.push_back(std::to_string(r.width) + "x" + std::to_string(r.height));
  dropdown->SetValueWithoutNotify(0);
  dropdown->RefreshShownValue();
}

void ResolutonView::OnChosen(int index) {
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  const Resolution from = ResolutionSwitch::current();
  const Resolution to = entries[static_cast<size_t>(index)];
  platform::Log::Info("change resolution from " + std::to_string(from.width) + "x" + std::to_string(from.height) + " to " +
                      std::to_string(to.width) + "x" + std::to_string(to.height));
  // A very small starting size can shrink to 0 in the last rows; Apply ignores those.
  ResolutionSwitch::Apply(to);
}

void DebugShowResolution::OnEnable() {
  if (!label) return;
  glm::vec2 size = platform::Screen::size();
  // Inside a canvas its pixel size is shown; the screen size is the fallback for a label without
  // one.
  if (auto* canvas = sceneObject().GetComponentInParent<platform::Canvas>()) size = canvas->pixelSize();
  label->text = std::to_string(static_cast<int>(std::lround(size.x))) + "x" + std::to_string(static_cast<int>(std::lround(size.y)));
}

void DebugShowDeviceModel::Update() {
  // Assigned only on a difference, so an unchanged label is not rewritten each frame.
  if (label && label->text != platform::SystemInfo::deviceModel()) label->text = platform::SystemInfo::deviceModel();
}

// Runs on the inactive copy when the panel is made, so the budget manager is there before this
// item's tab is first opened.
void TargetFrameRateDebugView::OnDebugPanelAwake() { PerformanceBudgetManager::Ensure(sceneObject().engine()); }

// ---- network delay ------------------------------------------------------------------------

void InternetDebugView::AwakePlaying() {
  // The lambdas are wrapped in std::function explicitly because a float lambda also converts to
  // the int overload's types, which would make the call ambiguous. The text "1,5" is applied as
  // 1.5, while "61" leaves the delay unchanged.
  AddNumberInput(
      delayField.get(), std::function<float()>([] { return services::CVTSettings::instance().simulatedInternetDelay; }),
      std::function<void(float)>([](float v) {
        // The settings allow up to a minute; anything else is not applied.
        if (v >= 0 && v <= 60) services::CVTSettings::instance().simulatedInternetDelay = v;
      }));
}

void InternetProgressView::Step(float realDt) {
  // The wrap keeps the angle small, so adding a short frame's step does not lose precision over a
  // long run.
  angle = std::fmod(angle + speed1 * realDt, 360.0f);
  // Dividing by 360 turns degrees a second into turns: with speed2 at 180, half a second adds
  // 0.25. Subtracting the floor then keeps the fraction from 0 up to 1, so 1.05 becomes 0.05; a
  // negative speed wraps the same way, from -0.05 to 0.95.
  fill += speed2 / 360.0f * realDt;
  fill -= std::floor(fill);
}

void InternetProgressView::Update() {
  // Unscaled time keeps the indicator turning while the game clock is paused or slowed.
  Step(sceneObject().engine().unscaledDeltaTime());
  transform().SetEulerAngles({0, 0, -angle});
}

// ---- the ECS common view ------------------------------------------------------------------

void ECSCommonDebugView::OnEnablePlaying() {
  // The base call refreshes the bound controls. The reset button is then made usable again on each
  // showing, whatever state the last one left it in.
  ECSModuleDebugPanel::OnEnablePlaying();
  if (resetButton) resetButton->interactable = true;
}

// Run each frame because the speed can also change from outside these buttons. speedButtons must
// stay in the order of kSpeeds, as the two are passed as parallel lists.
void ECSCommonDebugView::UpdatePlaying() { ShowCurrentSpeed(speedButtons, kSpeeds, std::size(kSpeeds)); }

void ECSCommonDebugView::NextLocation() { LocationsDebugView::Step(1); }

// ---- templates ----------------------------------------------------------------------------

void RegisterFrameDebugItems() {
  PerformanceDebugView::RegisterTemplate();
  platform::Resources::Register(TargetFrameRateDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* item = root.AddComponent<TargetFrameRateDebugView>();
    (void)item;
    platform::Engine& e = root.engine();

    SceneObject* fpsHolder = e.CreateObject("TargetFrameRate", &root);
    auto* fps = fpsHolder->AddComponent<TargetFrameRateView>();
    fps->label = l.Text("FrameRate", "", 40);
    auto [fpsField, fpsSet] = l.Field("FrameRateField", "frames a second", "Set");
    fps->field = fpsField;
    // The callbacks in this template hold a Ref and test it, so a press that arrives after the
    // view is gone does nothing.
    fpsSet->onClick.Subscribe([v = platform::Ref<TargetFrameRateView>(fps)] {
      if (v) v->OnSetPressed();
    });

    SceneObject* vsyncHolder = e.CreateObject("VSync", &root);
    auto* vsync = vsyncHolder->AddComponent<VSyncView>();
    // The v-sync choices are fixed and given here; the two resolution dropdowns start empty
    // because their views fill them in OnEnable.
    vsync->dropdown = l.DropdownRow("VSyncDropdown", VSyncView::kOptions);
    vsync->dropdown->onValueChanged.Subscribe([v = platform::Ref<VSyncView>(vsync)](int i) {
      if (v) v->OnChosen(i);
    });

    SceneObject* resHolder = e.CreateObject("Resolution", &root);
    auto* res = resHolder->AddComponent<ResolutonView>();
    l.Text("ResolutionCaption", "Resolution", 36, 1, DebugColors::muted);
    res->dropdown = l.DropdownRow("ResolutionDropdown", {});
    res->dropdown->onValueChanged.Subscribe([v = platform::Ref<ResolutonView>(res)](int i) {
      if (v) v->OnChosen(i);
    });
    SceneObject* resListHolder = e.CreateObject("Resolutions", &root);
    auto* resList = resListHolder->AddComponent<ResolutionsDropdown>();
    resList->dropdown = l.DropdownRow("ResolutionsDropdown", {});
    resList->dropdown->onValueChanged.Subscribe([v = platform::Ref<ResolutionsDropdown>(resList)](int i) {
      if (v) v->OnChosen(i);
    });

    SceneObject* sleepsHolder = e.CreateObject("Sleeps", &root);
    auto* sleeps = sleepsHolder->AddComponent<DebugSleepsView>();
    sleeps->label = l.Text("Sleep", "", 40);
    auto [sleepField, sleepSet] = l.Field("SleepField", "milliseconds", "Set");
    sleeps->field = sleepField;
    sleepSet->onClick.Subscribe([v = platform::Ref<DebugSleepsView>(sleeps)] {
      if (v) v->OnSetPressed();
    });

    platform::UIText* resText = l.Text("ShownResolution", "", 36, 1, DebugColors::muted);
    // The component goes on the text's own object, from which DebugShowResolution searches upward
    // for the canvas.
    resText->sceneObject().AddComponent<DebugShowResolution>()->label = resText;
    platform::UIText* model = l.Text("DeviceModel", "", 36, 1, DebugColors::muted);
    model->sceneObject().AddComponent<DebugShowDeviceModel>()->label = model;
    l.Finish();
  });
  platform::Resources::Register(InternetDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<InternetDebugView>();
    l.Text("Caption", "Simulated network delay, seconds", 36, 1, DebugColors::muted);
    // This field has no Set button: AwakePlaying binds it, and each change that parses and is in
    // range applies at once.
    view->delayField = l.Field("Delay", "seconds").first;
    l.Finish();
  });
  platform::Resources::Register(ECSCommonDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<ECSCommonDebugView>();
    // Index 0 is the "Reset world" button, which OnEnablePlaying re-enables, so that action has to
    // stay first in the list.
    view->resetButton = l.Buttons({{"Reset world", DebugColors::red, [] { GameRootDebugView::Reset(); }},
                                   {"E-mail save", DebugColors::blue, [] { GameRootDebugView::EmailSave(); }}})[0];
    l.Buttons({{"Money x10", DebugColors::green, [] { PlayerMoneyDebugView::Multiply(10); }},
               {"Money /10", DebugColors::grey, [] { PlayerMoneyDebugView::Multiply(0.1); }},
               {"Next level", DebugColors::blue, [] { ECSCommonDebugView::NextLocation(); }}});
    std::vector<DebugAction> speeds;
    for (float s : ECSCommonDebugView::kSpeeds)
      speeds.push_back({"x" + std::string(s == 0.25f ? "0.25" : s == 0.5f ? "0.5" : std::to_string(static_cast<int>(s))),
                        DebugColors::grey, [s] { GameTimeDebugView::SetSpeed(s); }});
    for (platform::Button* b : l.Buttons(speeds)) view->speedButtons.emplace_back(b);
    l.Finish();
  });
}

}  // namespace CorvaneTools::devtools
