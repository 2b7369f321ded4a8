/*
 * Builds the Performance tab of the debug panel in code and runs it. RegisterTemplate lays out the
 * rows, stores references to them in the view and ties the buttons to its methods. When the tab is
 * shown, OnEnablePlaying makes sure the device speed is measured, then fills the budget text, the
 * selectors and the group rows, while UpdatePlaying rewrites the frame line. The load buttons
 * write to the shared DebugPerformanceSettings and end in RebuildState, which makes
 * PerformanceBudgetManager apply the new figures before the text is composed. PerformanceStatsView
 * refreshes the memory figures on its own timer.
 */
#include "CorvaneTools/devtools/PerformanceDebugView.h"

#include <cmath>
#include <boost/core/demangle.hpp>
#include <cstdio>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/devtools/DebugItemLayout.h"
#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "CorvaneTools/devtools/StopWatchByName.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {
using platform::SceneObject;

// Fixed-point text with rounding, so Fixed(10, 1) gives "10.0". snprintf cuts longer output to the
// 47 characters that fit beside the terminator.
std::string Fixed(double v, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
  return buffer;
}

// GetCPUItemsSpent gives NaN until the device speed is known, and converting NaN to an integer is
// undefined, so it is tested first. The fraction is dropped: 1234.9 becomes 1234.
std::string Items(double v) { return std::isnan(v) ? "NaN" : std::to_string(static_cast<long long>(v)); }

// The game's own code: the game and the framework, not the engine nor these tools.
bool IsGameScript(const platform::Component& c) {
  // typeid on a reference to a polymorphic object gives its dynamic type, so the test sees the
  // derived class. rfind with position 0 matches at the start of the name only.
  const std::string full = boost::core::demangle(typeid(c).name());
  // Must come before the next test, since these names also start with "CorvaneTools::" and would
  // pass as game code.
  if (full.rfind("CorvaneTools::devtools::", 0) == 0) return false;
  return full.rfind("Keelhart::", 0) == 0 || full.rfind("CorvaneTools::", 0) == 0 || full.rfind("HcUtils::", 0) == 0;
}

// Walks from the object itself up to its root, so the panel's own object counts as under the
// panel. Without a panel the answer is false.
bool UnderPanel(const SceneObject& o) {
  const DebugPanel* panel = DebugPanel::instance;
  if (!panel) return false;
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &panel->sceneObject()) return true;
  return false;
}

// Queried anew at each call. The dropdown's value is an index into this list, so filling the
// options and acting on the selection must both go through this function.
std::vector<platform::Camera*> Cameras(platform::Engine& e) { return e.FindObjectsOfType<platform::Camera>(true); }

// As with Cameras, the dropdown's value indexes this filtered list. Change the filter here rather
// than in a caller, or the selected entry and the switched canvas would no longer match.
std::vector<platform::Canvas*> Canvases(platform::Engine& e) {
  std::vector<platform::Canvas*> out;
  for (platform::Canvas* c : e.FindObjectsOfType<platform::Canvas>(true))
    // The panel's own canvas is left out: switching it off would leave no way back.
    if (c->isRootCanvas() && c->sceneObject().name() != "Template" && !UnderPanel(c->sceneObject())) out.push_back(c);
  return out;
}

// Makes one label per object in list order, so option i describes list[i].
template <class T>
std::vector<std::string> OnOffOptions(const std::vector<T*>& list) {
  std::vector<std::string> out;
  for (T* t : list) out.push_back(t->sceneObject().name() + (t->isActiveAndEnabled() ? " on" : " off"));
  return out;
}

// Gives text such as "3 cameras, 2 enabled", using the same test as OnOffOptions so that the
// totals agree with the on/off labels.
template <class T>
std::string Status(const std::vector<T*>& list, const char* what) {
  int enabled = 0;
  for (T* t : list) enabled += t->isActiveAndEnabled() ? 1 : 0;
  return std::to_string(list.size()) + " " + what + ", " + std::to_string(enabled) + " enabled";
}
}  // namespace

// Tests the largest unit first: 1500000 fails the 1e9 test and becomes "1.50M", and 320000 becomes
// "320.00k". Values under 1000 get no suffix and no decimals. The -1 that stands for an unmeasured
// speed ends in the first branch, while 0 is printed as "0".
std::string WithSizeSuffix(double value) {
  if (std::isnan(value) || value < 0) return "not measured";
  if (value >= 1e9) return Fixed(value / 1e9, 2) + "G";
  if (value >= 1e6) return Fixed(value / 1e6, 2) + "M";
  if (value >= 1e3) return Fixed(value / 1e3, 2) + "k";
  return Fixed(value, 0);
}

// Unscaled time keeps the rate true to real time when the game runs slowed or paused. The counter
// is fed even when there is no text to show it.
void ShowFPS::Update() {
  counter.AddFrame(sceneObject().engine().unscaledDeltaTime());
  if (text) text->text = counter.text();
}

// Takes every figure as an argument and reads nothing itself, so the same input gives the same
// text. A tab stands between label and value, and Refresh replaces it for the screen.
std::string PerformanceStatsView::Compose(const std::string& deviceType, bool debugBuild, float cpuPc, float cpuAndroid,
                                          const ProcessMemory& m) {
  std::string s;
  s += "graphicsDeviceType=" + deviceType + "\n";
  s += std::string("Debug.isDebugBuild = ") + (debugBuild ? "True" : "False") + "\n";
  s += "profiler disabled\n";
  s += "CPU UsagePC(does it work?) = \t" + Fixed(cpuPc, 1) + "%\n";
  s += "CPU UsageAndroid(does it work?) = \t" + Fixed(cpuAndroid, 1) + "%\n";
  // Whole megabytes by integer division: 200000000 bytes gives 190.
  s += "RAM memory = \t" + (m.resident ? std::to_string(*m.resident / 1048576) : std::string("N/A")) + "mb\n";
  s += "GPU memory = \tN/A\n";
  s += "GPU allocated = \tN/A\n";
  s += "total reserved = \t" + MegabytesText(m.virtualSize) + "\n";
  s += "total used = \t" + MegabytesText(m.resident) + "\n";
  // Both figures must be known, and the difference must not be negative, or the line shows N/A.
  // With 300 MB virtual and 120 MB resident it shows 180 MB. The order of the tests matters, since
  // the optionals are dereferenced only after both are found to be set.
  const std::optional<int64_t> unused =
      m.virtualSize && m.resident && *m.virtualSize >= *m.resident ? std::optional<int64_t>(*m.virtualSize - *m.resident)
                                                                   : std::nullopt;
  s += "total unused = \t" + MegabytesText(unused) + "\n";
  s += "code heap = \t" + MegabytesText(m.data) + "\n";
  s += "code used 1 = \t" + MegabytesText(m.code) + "\n";
  s += "code used 2 = \t" + MegabytesText(m.libraries);
  return s;
}

void PerformanceStatsView::Refresh() {
  platform::Engine& e = sceneObject().engine();
  const double now = e.realtimeSinceStartup();
  // Leaves before the CPU readers are called, so their stored samples stay untouched. The text can
  // be unset because RegisterTemplate adds the component first and assigns the text afterwards.
  if (!text) return;
  std::string lines = Compose(e.headless() ? "Null" : "OpenGLES3", !services::BuildMode::release(), process_.ReadProcess(now),
                              system_.ReadSystem(), ProcessMemory::Read());
  // The font has no tab stop: the figures line up after a gap of spaces on screen.
  for (size_t at = lines.find('\t'); at != std::string::npos; at = lines.find('\t', at)) lines.replace(at, 1, "  ");
  text->text = lines;
}

// Fills the figures at once instead of leaving old ones up for the first interval.
void PerformanceStatsView::OnEnable() {
  sinceRefresh_ = 0;
  Refresh();
}

void PerformanceStatsView::Update() {
  sinceRefresh_ += sceneObject().engine().unscaledDeltaTime();
  if (sinceRefresh_ < updateInterval) return;
  // Restarts from zero and drops the excess, so a long frame causes one refresh and not several.
  // With frames of 0.4 s the sum goes 0.4, 0.8, 1.2, and the refresh comes at 1.2.
  sinceRefresh_ = 0;
  Refresh();
}

// Creates the manager when the panel awakes, so it does not have to wait for this tab to be
// opened.
void PerformanceDebugView::OnDebugPanelAwake() { PerformanceBudgetManager::Ensure(sceneObject().engine()); }

// Goes through the counted names, not the budget list, so a budgeted template that was never
// counted has no line. Three instances of a name "Tree" with budget 20 and 5 simulated read "Tree
// 3/20 (5)"; without a budget entry they read "Tree 3/0 (0)".
std::string PerformanceDebugView::StateText() {
  const DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  std::string text = "prefab shown count/budget (simulated count)\n";
  for (const auto& [name, count] : PerformanceTemplate::shownCounts()) {
    const auto [budget, simulated] = s.GetPrefabSettings(name);
    text += name + " " + std::to_string(count) + "/" + std::to_string(budget) + " (" + std::to_string(simulated) + ")\n";
  }
  text += "CPU speed = " + WithSizeSuffix(DebugPerformanceLocalSettings::cpuSpeed()) + " items/sec";
  return text;
}

void PerformanceDebugView::RebuildState() {
  // Comes before StateText so that the text is composed after the simulated instances have been
  // brought up to date.
  if (PerformanceBudgetManager::instance) PerformanceBudgetManager::instance->UpdateSimulatedPrefabs();
  state_ = StateText();
  if (stateText) stateText->text = state_;
}

void PerformanceDebugView::OnEnablePlaying() {
  CVTModuleDebugPanel::OnEnablePlaying();
  PerformanceBudgetManager& manager = PerformanceBudgetManager::Ensure(sceneObject().engine());
  // Runs before RebuildState, whose text ends with the speed. The measurement takes about a second
  // of stopwatch time within this call, so the first showing on an unmeasured device stalls for
  // that long.
  if (!DebugPerformanceLocalSettings::CPUSpeedKnown()) manager.CalcCPUSpeed();
  if (distanceField) distanceField->SetTextWithoutNotify(Fixed(DebugPerformanceSettings::instance().prefabsSimulationDist, 1));
  RebuildState();
  RefreshSelectors();
  RefreshGroups();
}

void PerformanceDebugView::UpdatePlaying() {
  if (!frameText) return;
  const DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  const float exact = fps ? fps->counter.fpsExact() : 0;
  const int whole = fps ? fps->counter.fps() : 0;
  // The counter's rate is 0 until its first refresh, and the test avoids dividing by it. At 59.9
  // fps the result is 1000 / 59.9 = 16.69, shown as 17 ms.
  const long long dt = exact > 0 ? std::lround(1000.0 / exact) : 0;
  frameText->text = "fps = " + std::to_string(whole) + ", dt = " + std::to_string(dt) + "ms\nCPU " +
                    Items(PerformanceBudgetManager::GetCPUItemsSpent()) + "/" + std::to_string(s.CPUPerformanceBudget) +
                    " (" + std::to_string(s.CPUPerformanceSimulatedSpending) + ")";
}

// Text that is not a whole number changes nothing. "CPU" is recognised in any letter case, but a
// template name is passed to Find just as it was typed.
void PerformanceDebugView::ApplySimulatedCount() {
  int count = 0;
  if (!countField || !nameField || !TryParseInt(countField->text(), count)) return;
  std::string upper = nameField->text();
  // toupper is defined only for unsigned char values and EOF, so a negative char, such as a byte
  // of UTF-8 text, has to be converted first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  if (upper == "CPU") {
    s.CPUPerformanceSimulatedSpending = std::max(0, count);
  } else if (PerformanceTemplateBudget* b = s.Find(nameField->text())) {
    // Bounds the number of instances one entry can ask for: -5 becomes 0 and 25000 becomes 10000.
    // The CPU figure above has only the lower bound.
    b->simulatedCount = std::clamp(count, 0, 10000);
  } else {
    platform::Log::Info("prefab " + nameField->text() + " does not exist");
  }
  RebuildState();
}

// Sets the simulated load to the full budget: an entry with budget 20 gets 20 simulated instances,
// on top of whatever the game itself shows.
void PerformanceDebugView::SimulateAll() {
  DebugPerformanceSettings& s = DebugPerformanceSettings::instance();
  for (PerformanceTemplateBudget& b : s.prefabsBudget) b.simulatedCount = b.budgetCount;
  s.CPUPerformanceSimulatedSpending = s.CPUPerformanceBudget;
  RebuildState();
}

// Text that does not parse leaves the old distance in place.
void PerformanceDebugView::ApplyDistance() {
  float d = 0;
  if (distanceField && TryParseFloat(distanceField->text(), d)) DebugPerformanceSettings::instance().prefabsSimulationDist = d;
  RebuildState();
}

// Records only components that are enabled now, so EnableScripts does not wake those the game had
// switched off itself. A second press adds just what was enabled in between. Components under the
// panel are skipped to keep its buttons working.
void PerformanceDebugView::DisableScripts() {
  for (platform::Component* c : sceneObject().engine().allComponents())
    if (c && !c->isDestroyed() && c->enabled() && IsGameScript(*c) && !UnderPanel(c->sceneObject())) {
      c->SetEnabled(false);
      disabledScripts_.emplace_back(c);
    }
}

// Components destroyed in the meantime leave empty references, which are skipped. Clearing the
// list lets the next DisableScripts start afresh.
void PerformanceDebugView::EnableScripts() {
  for (auto& c : disabledScripts_)
    if (c) c->SetEnabled(true);
  disabledScripts_.clear();
}

// Does nothing while no game root exists. It is static, so the buttons that call it need no
// reference to the view.
void PerformanceDebugView::SetControllersRunning(bool running) {
  if (ECSGame::GameRoot* root = ECSGame::GameRoot::instance)
    root->runningType = running ? ECSGame::GameRunningType::Auto : ECSGame::GameRunningType::Manual;
}

// Brings options, selection, toggle and status line in step with the scene. Values are set without
// notifying because the change handlers of these controls call this method, and a notification
// would lead back into it.
void PerformanceDebugView::RefreshSelectors() {
  platform::Engine& e = sceneObject().engine();
  if (cameras) {
    const auto list = Cameras(e);
    cameras->options = OnOffOptions(list);
    // Keeps the selection within a list that may have shrunk: value 4 with 3 cameras becomes 2.
    // For an empty list the upper bound is max(0, -1) = 0, and the toggle below is then left
    // alone, as there is no element 0 to read.
    cameras->SetValueWithoutNotify(std::min(cameras->value(), std::max(0, static_cast<int>(list.size()) - 1)));
    // The on/off suffix of the selected option can change while its index stays the same, so the
    // caption is redrawn explicitly.
    cameras->RefreshShownValue();
    if (cameraToggle && !list.empty())
      cameraToggle->SetIsOnWithoutNotify(list[static_cast<size_t>(cameras->value())]->isActiveAndEnabled());
    if (camerasStatus) camerasStatus->text = Status(list, "cameras");
  }
  if (canvases) {
    const auto list = Canvases(e);
    canvases->options = OnOffOptions(list);
    canvases->SetValueWithoutNotify(std::min(canvases->value(), std::max(0, static_cast<int>(list.size()) - 1)));
    canvases->RefreshShownValue();
    if (canvasToggle && !list.empty())
      canvasToggle->SetIsOnWithoutNotify(list[static_cast<size_t>(canvases->value())]->isActiveAndEnabled());
    if (canvasesStatus) canvasesStatus->text = Status(list, "canvases");
  }
}

void PerformanceDebugView::RefreshGroups() {
  if (!groupsParent) return;
  // Rebuilt at once: rows left for the end of the frame would stand over the new ones.
  std::vector<SceneObject*> old;
  // The pointers are copied out first because destroying a child changes the list being walked.
  for (const auto& child : groupsParent->children()) old.push_back(child.get());
  for (SceneObject* child : old) groupsParent->engine().DestroyImmediate(child);
  const platform::Ref<PerformanceDebugView> self(this);
  DebugItemLayout rows(*groupsParent, 0);
  if (DebugGroupSwitch::groups().empty()) rows.Text("NoGroups", "No object carries a group switch", 32, 1, DebugColors::muted);
  for (const auto& [name, objects] : DebugGroupSwitch::groups()) {
    int enabled = 0;
    // Reads the object's own active flag, not that of its parents. An empty reference still counts
    // in the total and so appears among the disabled: 5 entries with 3 active read "5 total 3
    // enabled 2 disabled".
    for (const auto& o : objects) enabled += o && o->activeSelf() ? 1 : 0;
    const int total = static_cast<int>(objects.size());
    platform::Toggle* t = rows.ToggleRow("Group " + name, name + ": " + std::to_string(total) + " total " +
                                                              std::to_string(enabled) + " enabled " +
                                                              std::to_string(total - enabled) + " disabled");
    // Long group names shrink to fit the row, down to size 24 and never above the label's normal
    // size.
    for (platform::UIText* label : t->sceneObject().GetComponentsInChildren<platform::UIText>(true)) {
      label->resizeTextForBestFit = true;
      label->resizeTextMinSize = 24;
      label->resizeTextMaxSize = label->fontSize;
    }
    // A partly active group shows as on, so the first tap switches the rest of it off.
    t->SetIsOnWithoutNotify(enabled > 0);
    // The name is copied into the handler, which then does not depend on the map entry the loop
    // variable refers to.
    t->onValueChanged.Subscribe([self, name = name](bool on) {
      DebugGroupSwitch::SetGroupActive(name, on);
      if (self) self->RefreshGroups();
    });
  }
  rows.Finish();
}

// The handlers below hold the view through a Ref and test it before use, since a control's event
// may come after the view is gone.
void PerformanceDebugView::RegisterTemplate() {
  platform::Resources::Register(kTemplatePath, [](SceneObject& root) {
    SceneObject& content = WholeTabScroll(root);
    auto* view = root.AddComponent<PerformanceDebugView>();
    const platform::Ref<PerformanceDebugView> self(view);
    platform::Engine& e = root.engine();

    DebugItemLayout top(*e.CreateObject("Frame", &content));
    platform::UIText* fpsText = top.Text("FPS", "FPS=0", 64);
    // The counter sits on the text's own object, so the toggle below deactivates text and counter
    // together.
    auto* fps = fpsText->sceneObject().AddComponent<ShowFPS>();
    fps->text = fpsText;
    view->fps = fps;
    platform::Toggle* show = top.ToggleRow("ShowFPS", "Show FPS counter");
    show->SetIsOnWithoutNotify(true);
    show->onValueChanged.Subscribe([t = platform::Ref<platform::UIText>(fpsText)](bool on) {
      if (t) t->sceneObject().SetActive(on);
    });
    view->frameText = top.Text("FrameLine", "", 38, 2);
    view->stateText = top.Text("Budget", "", 34, 3, DebugColors::muted);
    top.Finish();

    DebugItemLayout sim(*e.CreateObject("Simulation", &content));
    sim.Text("Caption", "Simulated load (name or CPU, count)", 36);
    view->nameField = sim.Field("Name", "template name or CPU").first;
    auto [count, apply] = sim.Field("Count", "count", "Apply count");
    view->countField = count;
    apply->onClick.Subscribe([self] {
      if (self) self->ApplySimulatedCount();
    });
    auto [dist, applyDist] = sim.Field("Distance", "distance", "Apply distance");
    view->distanceField = dist;
    applyDist->onClick.Subscribe([self] {
      if (self) self->ApplyDistance();
    });
    sim.Buttons({{"Simulate all", DebugColors::blue, [self] {
                    if (self) self->SimulateAll();
                  }},
                 {"Log stopwatches", DebugColors::grey, [] { StopWatchByName::Log(); }}});
    sim.Finish();

    DebugItemLayout sw(*e.CreateObject("Switches", &content));
    sw.Text("Caption", "Controllers and scripts", 36);
    sw.Buttons({{"Controllers on", DebugColors::green, [] { SetControllersRunning(true); }},
                {"Controllers off", DebugColors::red, [] { SetControllersRunning(false); }}});
    sw.Buttons({{"Disable scripts", DebugColors::red, [self] {
                   if (self) self->DisableScripts();
                 }},
                {"Enable scripts", DebugColors::green, [self] {
                   if (self) self->EnableScripts();
                 }}});
    sw.Text("CamerasCaption", "Cameras", 36);
    view->cameras = sw.DropdownRow("Cameras", {});
    view->cameraToggle = sw.ToggleRow("CameraOn", "Selected camera on");
    view->camerasStatus = sw.Text("CamerasStatus", "", 34, 1, DebugColors::muted);
    sw.Text("CanvasesCaption", "Canvases", 36);
    view->canvases = sw.DropdownRow("Canvases", {});
    view->canvasToggle = sw.ToggleRow("CanvasOn", "Selected canvas on");
    view->canvasesStatus = sw.Text("CanvasesStatus", "", 34, 1, DebugColors::muted);
    sw.Text("GroupsCaption", "Object groups", 36);
    sw.Finish();
    // Choosing another entry switches nothing; it only makes the toggle show the state of the
    // newly selected camera.
    view->cameras->onValueChanged.Subscribe([self](int) {
      if (self) self->RefreshSelectors();
    });
    view->canvases->onValueChanged.Subscribe([self](int) {
      if (self) self->RefreshSelectors();
    });
    view->cameraToggle->onValueChanged.Subscribe([self](bool on) {
      if (!self || !self->cameras) return;
      // Cameras may have come or gone since the dropdown was filled, so the list is fetched again
      // and the index checked against it. The refresh afterwards updates the on/off labels and the
      // status count.
      const auto list = Cameras(self->sceneObject().engine());
      const auto i = static_cast<size_t>(self->cameras->value());
      if (i < list.size()) list[i]->SetEnabled(on);
      self->RefreshSelectors();
    });
    view->canvasToggle->onValueChanged.Subscribe([self](bool on) {
      if (!self || !self->canvases) return;
      const auto list = Canvases(self->sceneObject().engine());
      const auto i = static_cast<size_t>(self->canvases->value());
      if (i < list.size()) list[i]->SetEnabled(on);
      self->RefreshSelectors();
    });

    // Group rows are made on each showing; the column keeps them between the switches and the figures.
    SceneObject* groups = e.CreateObject("Groups", &content);
    platform::EnsureRectTransform(*groups);
    view->groupsParent = groups;

    DebugItemLayout stats(*e.CreateObject("Stats", &content));
    stats.Text("Caption", "Memory and device", 36);
    // The view is added to the object that carries the text, which is why the next line can find
    // the text on the view's own object.
    auto* statsView = stats.Text("Figures", "", 30, 14, DebugColors::muted)->sceneObject().AddComponent<PerformanceStatsView>();
    statsView->text = statsView->sceneObject().GetComponent<platform::UIText>();
    stats.Finish();
  });
}

}  // namespace CorvaneTools::devtools
