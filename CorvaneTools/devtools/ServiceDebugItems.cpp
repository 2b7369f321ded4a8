/*
 * Supplies debug panel items for the build mode, vibration, sharing and touch markers.
 * RegisterServiceDebugItems stores one builder per item under its path; a builder lays out the
 * widgets and puts them into the Refs of its view. The views then work through those Refs:
 * AddToggle ties a toggle to a getter and a setter, while buttons call the view or a service
 * directly. The settings themselves live in the services and in TouchesView, so the views read
 * them back instead of keeping copies.
 */
#include "CorvaneTools/devtools/ServiceDebugItems.h"

#include "CorvaneTools/devtools/DebugItemLayout.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/services/BuildInfo.h"
#include "CorvaneTools/settings/Haptic.h"
#include "CorvaneTools/services/share/ShareManager.h"
#include "CorvaneTools/ui/SettingsToggles.h"
#include "CorvaneTools/ui/input/TouchesView.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {
using platform::SceneObject;
using platform::UIFactory;
using services::BuildModeType;

// A settings toggle of the options screen: a button, and "on"/"off" marks of which one shows.
template <class View>
void SettingsToggleRow(DebugItemLayout& l, const std::string& caption) {
  platform::RectTransform& row = l.Row(caption, 100);
  platform::UIText* label = UIFactory::CreateLabel(&row.sceneObject(), "Caption", caption, 40, {560, 100},
                                                   platform::TextAnchor::MiddleLeft);
  label->color = DebugColors::text;
  platform::RectOf(*label).SetAnchoredPosition({-200, 0});
  platform::Button* button = UIFactory::CreateButton(&row.sceneObject(), "Button", "", {260, 100}, DebugColors::grey);
  platform::RectOf(*button).SetAnchoredPosition({330, 0});
  platform::UIText* on = UIFactory::CreateLabel(&button->sceneObject(), "On", "ON", 40, {260, 100}, platform::TextAnchor::MiddleCenter, true);
  platform::UIText* off = UIFactory::CreateLabel(&button->sceneObject(), "Off", "OFF", 40, {260, 100}, platform::TextAnchor::MiddleCenter, true);
  on->color = {0.55f, 1, 0.65f, 1};
  off->color = {1, 0.75f, 0.7f, 1};
  // View can be any component with button, onParent and offParent members. Both marks fill the
  // same 260 by 100 area, so they would overlap if both were shown.
  auto* view = button->sceneObject().AddComponent<View>();
  view->button = button;
  view->onParent = &on->sceneObject();
  view->offParent = &off->sceneObject();
}
}  // namespace

// The line is read on activation and not refreshed while the text stays active.
void BuildInfoView::OnEnable() {
  if (text) text->text = services::BuildInfoManager::buildInfo();
}

void BuildModesDebugView::OnEnablePlaying() {
  CVTModuleDebugPanel::OnEnablePlaying();
  // This method runs on each enable, and a second subscription would make one press call SetMode
  // twice, so the buttons are wired once.
  if (!wired_) {
    wired_ = true;
    const BuildModeType modes[] = {BuildModeType::Develop, BuildModeType::Test, BuildModeType::Release};
    // Buttons and modes are paired by position. Missing buttons are skipped, and those beyond the
    // third get no mode.
    for (size_t i = 0; i < modeButtons.size() && i < 3; ++i)
      if (modeButtons[i])
        modeButtons[i]->onClick.Subscribe([self = platform::Ref<BuildModesDebugView>(this), mode = modes[i]] {
          if (self) self->SetMode(mode);
        });
  }
  // Outside the wiring block, because the mode may have changed since the item was last open.
  ShowIndicators();
}

void BuildModesDebugView::SetMode(BuildModeType mode) {
  // Whoever presses this is in the panel already: a test or release mode must not shut them out
  // (no password ships, so the pad could never be passed).
  if (DebugPanel::instance) DebugPanel::instance->KeepAccessForRun();
  // Written only after access has been kept. The marks are then redrawn at once, since otherwise
  // they are refreshed only when the item is enabled.
  services::BuildModeSettings::instance()._mode = mode;
  ShowIndicators();
}

// Uses the mode's numeric value as an index, so the enum's numbering has to follow the button
// order. With a value of 1 the second bar shows and the others are hidden; a value past the end
// hides them all. The mode is read back through BuildMode rather than taken from the pressed
// button.
void BuildModesDebugView::ShowIndicators() {
  const auto current = static_cast<size_t>(services::BuildMode::type());
  for (size_t i = 0; i < indicators.size(); ++i)
    if (indicators[i]) indicators[i]->SetActive(i == current);
}

void HapticsDebugView::AwakePlaying() {
  // The empty setter makes this toggle a pure display; OnEnablePlaying also locks it against
  // presses.
  AddToggle(availableToggle.get(), [] { return services::Haptic::available(); }, {});
  AddToggle(onToggle.get(), [] { return services::Haptic::on(); }, [](bool on) { services::Haptic::SetOn(on); });
  AddToggle(logToggle.get(), [] { return services::Haptic::settings().log; }, [](bool on) { services::Haptic::settings().log = on; });
}

void HapticsDebugView::OnEnablePlaying() {
  CVTModuleDebugPanel::OnEnablePlaying();
  if (availableToggle) availableToggle->interactable = false;
  // Checked on each enable, so a change of availability shows in the lock after the item is
  // reopened.
  if (onToggle) onToggle->interactable = services::Haptic::available();
}

// A missing field counts as an empty string. The result callback captures nothing, so it does not
// depend on this view still existing when it runs.
void ShareDebugView::OnSharePressed() {
  services::ShareManager::Share(textField ? textField->text() : std::string(), titleField ? titleField->text() : std::string(),
                                [](bool shared) {
                                  platform::Log::Info(std::string("'share' called from debug panel, result = ") +
                                                      (shared ? "True" : "False"));
                                });
}

// Both lambdas look up the TouchesView instance when they are called, so it need not exist yet at
// this point. Without it the toggle reads as off and a change has no effect.
void TouchesDebugView::AwakePlaying() {
  AddToggle(
      showTouches.get(), [] { return CorvaneTools::TouchesView::instance && CorvaneTools::TouchesView::instance->showTouches; },
      [](bool on) {
        if (CorvaneTools::TouchesView::instance) CorvaneTools::TouchesView::instance->showTouches = on;
      });
}

void RegisterServiceDebugItems() {
  platform::Resources::Register(BuildModesDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<BuildModesDebugView>();
    platform::UIText* info = l.Text("BuildInfo", "", 30, 2, DebugColors::muted);
    // The label's own object carries the component that fills it, so the text is updated whenever
    // that object is enabled.
    info->sceneObject().AddComponent<BuildInfoView>()->text = info;
    // The actions are left empty because OnEnablePlaying subscribes the buttons by position. Their
    // order here must therefore stay develop, test, release.
    const auto buttons = l.Buttons({{"Develop", DebugColors::grey, {}}, {"Test", DebugColors::grey, {}}, {"Release", DebugColors::grey, {}}});
    for (platform::Button* b : buttons) {
      view->modeButtons.emplace_back(b);
      // The current mode's button carries a bright bar under its label.
      platform::UIImage* bar = UIFactory::CreateImage(&b->sceneObject(), "Current", {120, 10}, {1, 0.76f, 0.15f, 1});
      // Anchored to the middle of the button's bottom edge and raised by 14, clear of the edge.
      platform::RectOf(*bar).SetAnchors({0.5f, 0}, {0.5f, 0});
      platform::RectOf(*bar).SetAnchoredPosition({0, 14});
      view->indicators.emplace_back(&bar->sceneObject());
    }
    // The view keeps no Ref to these two rows; each button carries its own settings component.
    SettingsToggleRow<ui::HapticSettingsView>(l, "Vibration");
    SettingsToggleRow<ui::HighFPSSettingsView>(l, "60 frames a second");
    l.Finish();
  });
  platform::Resources::Register(HapticsDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<HapticsDebugView>();
    // The toggles are only stored here. AwakePlaying ties them to the vibration settings.
    view->availableToggle = l.ToggleRow("Available", "Vibration available");
    view->onToggle = l.ToggleRow("On", "Vibration on");
    view->logToggle = l.ToggleRow("Log", "Log vibrations");
    // These buttons call the service directly and so need no reference to the view.
    l.Buttons({{"Vibrate", DebugColors::blue, [] { services::Haptic::Vibrate(); }},
               {"Light", DebugColors::grey, [] { services::Haptic::Vibrate(services::HapticType::Light); }},
               {"Medium", DebugColors::grey, [] { services::Haptic::Vibrate(services::HapticType::Medium); }},
               {"Heavy", DebugColors::grey, [] { services::Haptic::Vibrate(services::HapticType::Heavy); }}});
    l.Finish();
  });
  platform::Resources::Register(ShareDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<ShareDebugView>();
    // Field returns the input together with a button; this row has no button caption, so only the
    // input is kept.
    view->textField = l.Field("Text", "text to share").first;
    // The button that comes with the title field sends both texts, since OnSharePressed reads the
    // two fields.
    auto [title, share] = l.Field("Title", "title", "Share");
    view->titleField = title;
    share->onClick.Subscribe([self = platform::Ref<ShareDebugView>(view)] {
      if (self) self->OnSharePressed();
    });
    l.Finish();
  });
  platform::Resources::Register(TouchesDebugView::kTemplatePath, [](SceneObject& root) {
    DebugItemLayout l(root);
    auto* view = root.AddComponent<TouchesDebugView>();
    view->showTouches = l.ToggleRow("ShowTouches", "Show touches");
    l.Finish();
  });
}

}  // namespace CorvaneTools::devtools
