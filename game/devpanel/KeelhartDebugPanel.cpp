/*
 * Builds the game's own tab of the developer panel in code and carries out its controls: frame
 * rate, camera rig, background colour and bug report. Registration stores a builder under the
 * tab's template path; the builder lays out the controls, fills the tab's fields and ties the
 * buttons to its methods. The chosen camera is kept in KeelhartGeneralConfig rather than in the
 * tab, so each step starts from the stored index.
 */
#include "game/devpanel/KeelhartDebugPanel.h"

#include <memory>

#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/FrameDebugItems.h"
#include "CorvaneTools/devtools/StandardDebugItems.h"
#include "game/devpanel/BugReport.h"
#include "game/levels/view/CameraSelector.h"
#include "game/levels/view/KeelhartGeneralConfig.h"
#include "game/levels/flow/KeelhartLevelsView.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

namespace {
using platform::SceneObject;
using platform::UIFactory;

// Looked up anew at each call, because the shown location can change while the panel stays. Null
// when there is no levels view, no shown location or no selector in it.
HcUtils::CameraSelector* ShownCameraSelector() {
  KeelhartLevelsView* levels = KeelhartLevelsView::instance();
  auto* view = levels ? levels->shownLocationView() : nullptr;
  return view ? view->sceneObject().GetComponentInChildren<HcUtils::CameraSelector>(true) : nullptr;
}

// The tab builder's loop reads indices 0 to 3, so its count must change together with this list.
const glm::vec4 kSkies[] = {{0.19f, 0.30f, 0.47f, 1}, {0.53f, 0.75f, 0.92f, 1}, {0.96f, 0.62f, 0.45f, 1}, {0.10f, 0.10f, 0.14f, 1}};
}  // namespace

void KeelhartDebugPanelTab::AwakePlaying() {
  if (platform::Toggle* t = is60FPStoggle.get()) {
    // The toggle reads as on for every target except 30, but switching it sets exactly 60 or 30: a
    // target of 120 shows as on, and off and on again leaves 60.
    AddToggle(
        t, [this] { return sceneObject().engine().targetFrameRate() != 30; },
        [this](bool on) { sceneObject().engine().SetTargetFrameRate(on ? 60 : 30); });
  }
}

void KeelhartDebugPanelTab::Start() {
  // Shows the stored rig without stepping it.
  ChangeCameraIndex(0);
}

// Here `index` is a step (-1, 0 or 1 from the callers in this code), not a camera number. The new
// index is worked out with the shown selector's count, then stored, applied and written to the
// label. With no selector or no config nothing changes, and the label keeps its text.
void KeelhartDebugPanelTab::ChangeCameraIndex(int index) {
  HcUtils::CameraSelector* selector = ShownCameraSelector();
  KeelhartGeneralConfig* config = KeelhartGeneralConfig::instance;
  if (!selector || !config) return;
  const int32_t next = HcUtils::CameraSelector::StepIndex(config->CameraIndex, index, selector->Count());
  config->CameraIndex = next;
  selector->SetActiveCamera(next);
  if (cameraIndex) cameraIndex->text = std::to_string(next);
}

void KeelhartDebugPanelTab::SetBackgroundColor(int index) {
  // The range test comes first, so a negative index never reaches the cast to size_t, where it
  // would become a huge number.
  if (index < 0 || index >= static_cast<int>(bgColors.size()) || !bgColors[static_cast<size_t>(index)]) return;
  // The colour is read from the button's own image, so the background takes on what the button
  // holds.
  if (platform::Camera* main = platform::Camera::main()) main->backgroundColor = bgColors[static_cast<size_t>(index)]->color;
}

// Hands the waiting to an engine routine, so the click returns at once and the status label is
// filled in when the send ends.
void KeelhartDebugPanelTab::SendBugReport() {
  if (bugReportStatus) bugReportStatus->text = "sending the bug report...";
  CorvaneTools::ui::ValueRoutine<std::string> send = BugReport::Send();
  const platform::Ref<KeelhartDebugPanelTab> self(this);
  // Fetched before `send` is moved into the routine below.
  auto result = send.value();
  // The lambda captures nothing on purpose: a coroutine keeps its parameters in its own frame,
  // while captures stay in the closure, which is gone once this method returns with the send still
  // pending.
  auto shown = [](platform::Ref<KeelhartDebugPanelTab> self, std::shared_ptr<std::string> result,
                  CorvaneTools::ui::ValueRoutine<std::string> send) -> platform::Routine {
    co_await send;
    // The tab may have been destroyed during the wait, so it is checked again here; only the label
    // update is skipped then.
    if (self && self->bugReportStatus) self->bugReportStatus->text = result->empty() ? "bug report sent" : *result;
  };
  sceneObject().engine().RunRoutine(shown(self, result, std::move(send)));
}

void RegisterKeelhartDebugItems() {
  CorvaneTools::devtools::RegisterStandardDebugItems();
  platform::Resources::Register(KeelhartDebugPanelTab::kTemplatePath, [](SceneObject& root) {
    platform::EnsureRectTransform(root).SetSizeDelta({1000, 600});
    root.AddComponent<platform::LayoutElement>()->preferredHeight = 600;
    auto* tab = root.AddComponent<KeelhartDebugPanelTab>();
    // The click handlers hold this Ref instead of the raw pointer, so a click that comes after the
    // tab is gone does nothing.
    const platform::Ref<KeelhartDebugPanelTab> self(tab);
    platform::Toggle* fps = UIFactory::CreateToggle(&root, "60FPS", "60 frames a second", {600, 90});
    platform::RectOf(*fps).SetAnchoredPosition({-180, 150});
    // The panel's light text: the default dark label would all but vanish on its background.
    for (platform::UIText* t : fps->sceneObject().GetComponentsInChildren<platform::UIText>(true)) t->color = {0.93f, 0.94f, 0.97f, 1};
    // AwakePlaying binds the toggle through this field and skips it while the field is empty.
    tab->is60FPStoggle = fps;

    auto* caption = UIFactory::CreateLabel(&root, "CameraCaption", "Camera", 40, {300, 100}, platform::TextAnchor::MiddleLeft);
    caption->color = {0.93f, 0.94f, 0.97f, 1};
    platform::RectOf(*caption).SetAnchoredPosition({-330, 20});
    platform::Button* prev = UIFactory::CreateButton(&root, "CameraPrev", "<", {130, 100}, {0.36f, 0.40f, 0.48f, 1});
    platform::RectOf(*prev).SetAnchoredPosition({-60, 20});
    prev->onClick.Subscribe([self] {
      if (self) self->ChangeCameraIndex(-1);
    });
    // The dash stays until ChangeCameraIndex finds both a selector and a config.
    tab->cameraIndex = UIFactory::CreateLabel(&root, "CameraIndex", "-", 48, {120, 100}, platform::TextAnchor::MiddleCenter, true);
    tab->cameraIndex->color = {1, 1, 1, 1};
    platform::RectOf(*tab->cameraIndex).SetAnchoredPosition({70, 20});
    platform::Button* next = UIFactory::CreateButton(&root, "CameraNext", ">", {130, 100}, {0.36f, 0.40f, 0.48f, 1});
    platform::RectOf(*next).SetAnchoredPosition({200, 20});
    next->onClick.Subscribe([self] {
      if (self) self->ChangeCameraIndex(1);
    });

    for (int i = 0; i < 4; ++i) {
      platform::Button* sky = UIFactory::CreateButton(&root, "Sky" + std::to_string(i), "", {200, 100}, kSkies[i]);
      // The centres fall at -330, -110, 110 and 330; with buttons 200 wide that leaves gaps of 20.
      platform::RectOf(*sky).SetAnchoredPosition({-330.0f + 220.0f * static_cast<float>(i), -130});
      // Added in loop order, so place i in bgColors belongs to the button whose handler passes i.
      tab->bgColors.emplace_back(sky->sceneObject().GetComponent<platform::UIImage>());
      // `i` is captured by value, since the loop variable no longer exists when a click arrives.
      sky->onClick.Subscribe([self, i] {
        if (self) self->SetBackgroundColor(i);
      });
    }

    platform::Button* report =
        UIFactory::CreateButton(&root, BugReport::kButtonName, BugReport::kButtonText, {600, 100}, {0.36f, 0.40f, 0.48f, 1});
    platform::RectOf(*report).SetAnchoredPosition({-180, -250});
    report->onClick.Subscribe([self] {
      if (self) self->SendBugReport();
    });
    tab->bugReportStatus = UIFactory::CreateLabel(&root, "BugReportStatus", "", 32, {380, 100}, platform::TextAnchor::MiddleLeft);
    tab->bugReportStatus->color = {0.93f, 0.94f, 0.97f, 1};
    platform::RectOf(*tab->bugReportStatus).SetAnchoredPosition({320, -250});
  });
}

// An existing panel is returned before anything is registered or created. Otherwise the templates
// are registered first, so that the tab's path is known by the time the panel is created.
CorvaneTools::devtools::DebugPanel* EnsureKeelhartDebugPanel(platform::Engine& engine) {
  if (CorvaneTools::devtools::DebugPanel::instance) return CorvaneTools::devtools::DebugPanel::instance;
  RegisterKeelhartDebugItems();
  CorvaneTools::devtools::PlayPauseView::Create(engine);
  // The keys object outlives scene loads, so one may be there already even when no panel is; the
  // search prevents a second.
  if (!engine.FindObjectOfType<CorvaneTools::devtools::DebugStopTime>(true)) {
    platform::SceneObject* keys = engine.CreateObject("DebugStopTime");
    keys->DontDestroyOnLoad();
    keys->AddComponent<CorvaneTools::devtools::DebugStopTime>();
  }
  return CorvaneTools::devtools::DebugPanel::Create(engine);
}

}  // namespace Keelhart
