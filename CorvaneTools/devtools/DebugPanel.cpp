/*
 * Builds and runs a developer panel on its own canvas, with a bar of tab buttons, tab pages and a
 * digit pad. Create assembles the objects and fills in the panel's references; Awake then hooks up
 * the close button and has BuildTabs group the settings' item templates into tabs, whose pages
 * make their items when first enabled. Update passes pointer releases to CountTap, and enough
 * quick taps in the top left corner flip SetShown. Opening pauses the game, and closing lifts that
 * pause only if the panel itself set it. The pause window learns of all this through `instance`
 * and `lastClosingTime`.
 */
#include "CorvaneTools/devtools/DebugPanel.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <map>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/views/Locations/PauseWindow.h"
#include "CorvaneTools/settings/BuildMode.h"
#include "CorvaneTools/ui/TabView.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {
// The pause window waits while the panel is, or was just, open.
const bool g_pauseWaitsForThePanel = (ECSGame::Locations::PauseWindow::panelOpenRecently = [] {
  // `instance` is null before the panel's Awake and after its OnDestroy; the answer is then false
  // and the pause window does not wait.
  return DebugPanel::instance && DebugPanel::instance->shownRecently();
}, true);

using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;

// The panel's own look: dark and dense, so that it never passes for a screen of the game.
const platform::UIStyle& PanelStyle() {
  // Built once on first use, starting from the default style, so a field not set here keeps its
  // default.
  static const platform::UIStyle style = [] {
    platform::UIStyle s = platform::UIStyle::Default();
    s.panelColor = {0.16f, 0.18f, 0.23f, 1.0f};
    s.textColor = {0.93f, 0.94f, 0.97f, 1.0f};
    s.mutedTextColor = {0.62f, 0.66f, 0.74f, 1.0f};
    s.fieldColor = {0.24f, 0.27f, 0.33f, 1.0f};
    s.shadowOffset = 0;
    s.bodySize = 44;
    s.buttonTextSize = 44;
    s.buttonHeight = 110;
    return s;
  }();
  return style;
}

constexpr glm::vec4 kBackground{0.07f, 0.08f, 0.11f, 0.985f};
// Holds both lines of tab buttons: 250 less the 12 margins above and below and the 10 between the
// lines leaves 108 for each, enough for buttons 100 high.
constexpr float kBarHeight = 250;

const platform::Template& TabButtonTemplate() {
  // Static, so the reference handed out stays valid for every later call; the lambda describes how
  // a button's object is put together.
  static const platform::Template tpl("DebugPanelTabButton", [](SceneObject& root) {
    // Four to a line beside the close button.
    platform::EnsureRectTransform(root).SetSizeDelta({214, 100});
    auto* image = root.AddComponent<platform::UIImage>();
    image->color = {0.25f, 0.56f, 0.96f, 1.0f};
    root.AddComponent<platform::Button>();
    platform::UIText* label = UIFactory::CreateLabel(&root, "Label", "", 40, {200, 100}, TextAnchor::MiddleCenter, true, PanelStyle());
    label->color = {1, 1, 1, 1};
    // Long tab names shrink to one line instead of breaking inside a word.
    label->horizontalOverflow = platform::UIText::HorizontalWrap::Overflow;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 24;
    label->resizeTextMaxSize = 40;
  });
  return tpl;
}

RectTransform& Stretched(SceneObject* parent, const std::string& name) {
  RectTransform& r = UIFactory::CreateRect(parent, name);
  r.Stretch();
  return r;
}

}  // namespace

// ---- tabs ----

void DebugPanelTabView::SetItems(std::vector<Item> list) {
  // Lower priorities come first, and items of equal priority keep the order in which the settings
  // list them. The comparison dereferences `prototype`, so it must be set in every item of a list
  // with more than one.
  std::stable_sort(list.begin(), list.end(),
                   [](const Item& a, const Item& b) { return a.prototype->sortPriority() < b.prototype->sortPriority(); });
  itemTemplates = std::move(list);
}

// Runs each time the tab is shown, but the items are made only the first time, so they keep their
// state between visits and tabs nobody opens cost nothing.
void DebugPanelTabView::OnEnable() {
  if (!built_) Build();
}

void DebugPanelTabView::Build() {
  // Set before the check for an empty list, so a tab enabled without items counts as built and
  // SetItems has no visible effect afterwards. SetItems must therefore come before the first
  // enabling.
  built_ = true;
  if (itemTemplates.empty()) return;
  platform::Engine& engine = sceneObject().engine();
  // After sorting, the front item alone decides the layout: if it wants the whole tab, it gets it
  // and the others are only named in the error; otherwise every item becomes a row of the list.
  const Item& first = itemTemplates.front();
  if (first.prototype && first.prototype->wholeTab()) {
    if (multipleItemsParent) multipleItemsParent->SetActive(false);
    if (singleItemParent) singleItemParent->SetActive(true);
    if (itemTemplates.size() > 1) {
      std::string names;
      for (const Item& i : itemTemplates) names += (names.empty() ? "" : ", ") + i.source.name();
      platform::Log::Error("Debug panel tab " + tabName + " should have only one tab, but has " + names);
    }
    // Instantiates the template anew rather than moving the prototype, which stays under its
    // inactive holder and serves only for questions about place and priority. `items` collects the
    // live copies.
    SceneObject* view = engine.Instantiate(first.source, singleItemParent.get());
    platform::EnsureRectTransform(*view).Stretch();
    if (auto* item = view->GetComponent<DebugPanelItemView>()) items.emplace_back(item);
  } else {
    if (singleItemParent) singleItemParent->SetActive(false);
    if (multipleItemsParent) multipleItemsParent->SetActive(true);
    SceneObject* content = multipleItemsContent ? multipleItemsContent.get() : &sceneObject();
    for (const Item& i : itemTemplates) {
      // Each item gets its own header, even when two neighbours share a module.
      const std::string module = i.prototype ? i.prototype->whereToShow().module : std::string();
      platform::UIText* label = UIFactory::CreateLabel(content, module + "Header", module, 40, {1000, 70},
                                                       TextAnchor::MiddleLeft, true, PanelStyle());
      label->color = PanelStyle().mutedTextColor;
      label->raycastTarget = false;
      label->sceneObject().AddComponent<DebugPanelItemHeader>()->header = label;
      // Gives the list's layout a fixed height for the header row, the same 70 as the label
      // itself.
      label->sceneObject().AddComponent<platform::LayoutElement>()->preferredHeight = 70;
      SceneObject* view = engine.Instantiate(i.source, content);
      if (auto* item = view->GetComponent<DebugPanelItemView>()) items.emplace_back(item);
    }
  }
  // The list's clipping masks stay on in landscape too: they clip by the bounds of their corners,
  // which a quarter turn keeps exact, and without them a scrolled list draws over the tab bar.
}

// ---- landscape ----

void DebugPanelLandscape::OnEnable() {
  const glm::vec2 screen = platform::Screen::size();
  // Turns the menu at most once, and leaves it alone on a portrait or square screen. `rotated_` is
  // set only once a canvas is found, so without one the next enabling tries again.
  if (rotated_ || screen.x <= screen.y) return;
  auto* canvas = sceneObject().GetComponentInParent<platform::Canvas>();
  if (!canvas) return;
  rotated_ = true;
  const platform::Rect area = canvas->rectTransform().rect();
  // The notch is the part of the long side outside the safe area, in canvas units.
  const platform::Rect safe = platform::Screen::safeArea();
  // Screen sizes are in pixels and the canvas rect in canvas units; dividing by the scale converts
  // between them, and 1 stands in for a scale of zero or less.
  const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
  // With a 2400 x 1080 screen at scale 1 and a safe area starting at x = 100 and 2300 wide, the
  // notch is 100 and the centre moves right by 50. The menu then covers 100 to 2400 across. With
  // the safe area starting at 0, it moves left instead.
  const float notch = std::max(0.0f, screen.x - safe.width) / scale;
  const float towardsSafe = safe.x > 0 ? 0.5f * notch : -0.5f * notch;
  RectTransform& r = platform::EnsureRectTransform(sceneObject());
  r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  r.SetPivot({0.5f, 0.5f});
  // Width and height are swapped because the quarter turn below swaps them back on screen; the
  // notch is taken from what becomes the horizontal side.
  r.SetSizeDelta({area.height, area.width - notch});
  r.SetAnchoredPosition({towardsSafe, 0});
  r.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  r.localScale = glm::vec3(1.0f);
}

// ---- password ----

std::string PasswordView::password() {
  // A negative number means that no password is set, and gives an empty string. Since the setting
  // is a number, a password cannot begin with zeros: 42 is entered as two digits.
  const int32_t p = DebugPanelSettings::instance().password;
  return p < 0 ? std::string() : std::to_string(p);
}

// Gathers the differences of all positions into `diff` instead of returning at the first one, so
// the time taken does not tell where the digits part. Unequal lengths start `diff` at 1, and
// positions past the shorter string's end count as 0.
bool PasswordView::SameDigits(const std::string& a, const std::string& b) {
  const size_t n = std::max(a.size(), b.size());
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

// Starts a fresh entry: digits left from an entry that was broken off are dropped, and the new
// response replaces the old one.
void PasswordView::Show(std::function<void(bool)> response) {
  onResponse = std::move(response);
  entered_.clear();
  if (dots) dots->text = "";
  sceneObject().SetActive(true);
}

void PasswordView::OnDigitPressed(int digit) {
  // Keeps the addition to '0' below within the ten digit characters.
  if (digit < 0 || digit > 9) return;
  entered_ += static_cast<char>('0' + digit);
  const std::string expected = password();
  if (dots) {
    std::string shown;
    for (size_t i = 0; i < entered_.size(); ++i) shown += i ? " *" : "*";
    dots->text = shown;
  }
  // There is no confirm button: the entry is judged as soon as it is as long as the password. With
  // a four-digit password, three presses return here and the fourth goes on to the comparison.
  if (entered_.size() < expected.size()) return;
  const bool equal = SameDigits(entered_, expected);
  // The pad is emptied and hidden before the response runs, since a wrong entry makes the response
  // close the whole panel.
  entered_.clear();
  if (dots) dots->text = "";
  sceneObject().SetActive(false);
  // Calls a copy, so the running function stays alive even if it leads to Show replacing
  // `onResponse`.
  if (auto response = onResponse) response(equal);
}

// ---- panel ----

bool DebugPanel::shown() const { return shown_ && debugMenuParent && debugMenuParent->activeSelf(); }

// Uses real time, which goes on while the game is paused. Awake also sets `lastClosingTime` when
// the panel starts hidden, so this is true for the first SmallTime after that as well.
bool DebugPanel::shownRecently() const {
  return shown() || platform::Time::realtimeSinceStartup() - lastClosingTime < SmallTime;
}

// Every opening and closing goes through here, so that the menu, the game's pause and the password
// pad change together.
void DebugPanel::SetShown(bool show) {
  const bool needsPassword =
      show && !accessKept_ && !services::BuildMode::develop() && settings().passwordIfNotDevelop;
  // Without a password there is nothing to enter, so opening is refused. The warning is logged
  // once, not at every gesture, and a panel that is already open goes on to be closed.
  if (needsPassword && PasswordView::password().empty()) {
    if (!loggedNoPassword_)
      platform::Log::Warning(
          "The developer panel stays closed: this build asks for a password and DebugPanelSettings has none");
    loggedNoPassword_ = true;
    show = false;
    if (!shown_) return;
  }
  // A repeated request must stop here: a second Pause would find the game already paused, clear
  // `pausedWhenOpened`, and closing would then leave the game paused.
  if (show == shown_) return;
  shown_ = show;
  if (debugMenuParent) debugMenuParent->SetActive(show);
  if (show) {
    Pause();
    // The menu is already active and the game paused while the pad waits on top. The callback
    // holds a Ref, so an answer after the panel's destruction does nothing.
    if (needsPassword && passwordView)
      passwordView->Show([self = platform::Ref<DebugPanel>(this)](bool ok) {
        if (self) self->OnPasswordEntered(ok);
      });
  } else {
    // The panel can be closed while the pad still waits; the next opening that needs it starts the
    // entry over through Show.
    if (passwordView) passwordView->sceneObject().SetActive(false);
    Unpause();
    lastClosingTime = platform::Time::realtimeSinceStartup();
  }
}

// A correct entry needs no action, as the pad has hidden itself and the menu beneath is already
// open. Nothing is remembered here, so `accessKept_` stays as it was.
void DebugPanel::OnPasswordEntered(bool correct) {
  if (!correct) SetShown(false);
}

// Pauses only a running game that is not in the middle of a soft change, and notes in
// `pausedWhenOpened` whether the pause is the panel's own.
void DebugPanel::Pause() {
  pausedWhenOpened = !ECSGame::GameTime::paused() && !ECSGame::GameTime::IsChangingSoft;
  if (pausedWhenOpened) ECSGame::GameTime::Pause();
}

// Lifts only the panel's own pause, and only if it still holds. Clearing the flag makes a second
// call harmless, for example closing after OnApplicationQuit.
void DebugPanel::Unpause() {
  if (pausedWhenOpened && !ECSGame::GameTime::IsChangingSoft && ECSGame::GameTime::paused()) ECSGame::GameTime::Unpause();
  pausedWhenOpened = false;
}

void DebugPanel::Awake() {
  instance = this;
  if (settings().startsShown) {
    SetShown(true);
  } else {
    if (debugMenuParent) debugMenuParent->SetActive(false);
    lastClosingTime = platform::Time::realtimeSinceStartup();
  }
  if (closeButton)
    closeButton->onClick.Subscribe([self = platform::Ref<DebugPanel>(this)] {
      if (self) self->OnClosePressed();
    });
  BuildTabs();
}

void DebugPanel::OnDestroy() {
  // A newer panel may have taken over `instance` in its Awake, and that pointer must survive the
  // end of this one.
  if (instance == this) instance = nullptr;
}

void DebugPanel::OnApplicationQuit() {
  if (shown()) Unpause();
}

// Accepts taps in the left 15% and top 15% of the screen, with y growing upwards: on 1000 x 2000,
// x below 150 and y above 1700. The corner is measured on the screen itself, so it stays put when
// the menu is turned for landscape.
bool DebugPanel::IsGestureTap(glm::vec2 p) const {
  const glm::vec2 screen = platform::Screen::size();
  if (!(p.x < 0.15f * screen.x && p.y > 0.85f * screen.y)) return false;
  // A tap on one of the panel's own controls (the tab buttons reach into the corner) is that
  // control's, never part of the gesture.
  if (!shown()) return true;
  const std::vector<platform::RaycastResult> hits = platform::EventSystem::RaycastAll(p);
  // The front hit is the topmost object. A tap that hits nothing still counts, so the gesture can
  // also close the panel.
  if (hits.empty() || !hits.front().gameObject) return true;
  SceneObject* hit = hits.front().gameObject.get();
  bool inPanel = false;
  for (const SceneObject* o = hit; o && !inPanel; o = o->parent()) inPanel = o == &sceneObject();
  // Rejects a tap only when both hold: the object belongs to this panel and it, or a parent, is a
  // control. Taps on the panel's plain background count.
  return !(inPanel && hit->GetComponentInParent<platform::Selectable>());
}

void DebugPanel::CountTap(glm::vec2 p) {
  if (!IsGestureTap(p)) return;
  const float now = platform::Time::realtimeSinceStartup();
  pressTimes.push_back(now);
  // At least one press is required even if the setting is zero or negative; `front()` below relies
  // on the list not being empty.
  const size_t presses = static_cast<size_t>(std::max(1, settings().openPanelPresses));
  while (pressTimes.size() > presses) pressTimes.erase(pressTimes.begin());
  if (pressTimes.size() < presses) return;
  // The list holds the last `presses` taps, so its front is the oldest that matters. With 3
  // presses in 1 second, taps at 0, 0.6 and 1.2 fail because 0 is not above 0.2; one more at 1.4
  // leaves 0.6, which is above 0.4, and the panel toggles.
  if (pressTimes.front() > now - settings().openPanelPressDuration) {
    // Without this, the next single tap could complete the gesture again and flip the panel
    // straight back.
    pressTimes.clear();
    SetShown(!shown());
  }
}

void DebugPanel::Update() {
  // The primary pointer: the mouse's button, or the first finger when there is no mouse press.
  if (platform::Input::GetMouseButtonUp(0)) {
    CountTap(platform::Input::mousePosition());
    // A touch may also be reported as a mouse button; returning keeps one release from being
    // counted twice.
    return;
  }
  for (const platform::Touch& t : platform::Input::touches())
    if (t.fingerId == 0 && t.phase == platform::TouchPhase::Ended) CountTap(t.position);
}

// Makes one prototype per template to ask where it belongs, groups the accepted ones into tabs,
// then creates an empty page and a button for each tab. The pages fill themselves in
// DebugPanelTabView::Build.
void DebugPanel::BuildTabs() {
  const DebugPanelSettings& s = settings();
  platform::Engine& engine = sceneObject().engine();
  if (!prototypes_) {
    SceneObject* holder = engine.CreateObject("DebugPanelItemTemplates", &sceneObject());
    // The holder is inactive, so the prototypes under it are neither seen nor enabled.
    holder->SetActive(false);
    prototypes_ = holder;
  }
  // Tabs in the order their names are first met, each with its items.
  std::vector<std::pair<std::string, std::vector<DebugPanelTabView::Item>>> tabs;
  for (const std::string& path : s.itemViews) {
    const platform::Template* tpl = platform::Resources::Load(path);
    if (!tpl) {
      // An empty path is skipped silently, while a path that names no template is reported.
      if (!path.empty()) platform::Log::Warning("Debug panel: no item template at '" + path + "'");
      continue;
    }
    SceneObject* copy = engine.Instantiate(*tpl, prototypes_.get());
    auto* item = copy->GetComponent<DebugPanelItemView>();
    if (!item) {
      platform::Log::Warning("Debug panel: the template '" + path + "' has no debug item");
      continue;
    }
    const DebugPanelPlace place = item->whereToShow();
    if (std::find(s.disabledModules.begin(), s.disabledModules.end(), place.module) != s.disabledModules.end() ||
        !item->showInDebugPanel())
      continue;
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const auto& t) { return t.first == place.tab; });
    if (it == tabs.end()) it = tabs.insert(tabs.end(), {place.tab, {}});
    it->second.push_back({*tpl, platform::Ref<DebugPanelItemView>(item)});
    // Called for accepted prototypes only, so items of a disabled module, or ones that decline to
    // be shown, never get it.
    item->OnDebugPanelAwake();
  }
  // The largest negated priority is the negated lowest priority of the tab. A tab with priorities
  // 1 and 5 gets -1, one with 10 gets -10, and the ascending sort below puts the second tab first.
  // Equal keys keep the order in which the tabs were first met.
  auto firstKey = [](const std::vector<DebugPanelTabView::Item>& items) {
    float key = -1e30f;
    for (const auto& i : items) key = std::max(key, -i.prototype->sortPriority());
    return key;
  };
  std::stable_sort(tabs.begin(), tabs.end(), [&](const auto& a, const auto& b) { return firstKey(a.second) < firstKey(b.second); });

  if (!tabsParent || !tabView) return;
  // The pages are put together under an inactive parent. Were a page enabled as its component is
  // added, Build would run before SetItems and mark an empty tab as built.
  tabsParent->SetActive(false);
  for (auto& old : shownTabs)
    if (old) SceneObject::Destroy(&old->sceneObject());
  // Old pages are destroyed and the buttons cleared first, so a repeated call replaces the tabs
  // instead of adding to them.
  shownTabs.clear();
  tabView->Clear();
  for (auto& [name, items] : tabs) {
    SceneObject* view = &Stretched(tabsParent.get(), name).sceneObject();
    auto* tab = view->AddComponent<DebugPanelTabView>();
    tab->tabName = name;
    platform::ScrollRect* scroll = UIFactory::CreateScrollView(view, "Items", {1000, 1000}, true, PanelStyle());
    platform::RectOf(*scroll).Stretch();
    platform::RectOf(*scroll).SetOffsetMin({24, 24});
    platform::RectOf(*scroll).SetOffsetMax({-24, -12});
    if (auto* bg = scroll->sceneObject().GetComponent<platform::UIImage>()) bg->color = {0, 0, 0, 0};
    tab->multipleItemsParent = &scroll->sceneObject();
    tab->multipleItemsContent = scroll->content ? &scroll->content->sceneObject() : &scroll->sceneObject();
    tab->singleItemParent = &Stretched(view, "Single").sceneObject();
    tab->SetItems(std::move(items));
    // Each page is switched off before the parent comes back on, so that its items wait until the
    // tab is shown.
    view->SetActive(false);
    shownTabs.emplace_back(tab);
  }
  tabsParent->SetActive(true);
  for (auto& tab : shownTabs) tabView->AddTab(tab->tabName, &tab->sceneObject(), TabButtonTemplate());
  // Brings a start index outside the list back to the nearest tab. The check for an empty list
  // matters because clamp requires its upper bound not to lie below the lower one, and here it
  // would be -1.
  if (!shownTabs.empty()) tabView->SetShownTab(std::clamp<int32_t>(tabView->startTabInd, 0, static_cast<int32_t>(shownTabs.size()) - 1));
}

DebugPanel* DebugPanel::Create(platform::Engine& engine) {
  // Awake uses references that are assigned only further down, so it must not run before they are
  // filled in: its null checks would quietly leave the panel without tabs or a working close
  // button.
  platform::Engine::BuildScope scope(engine);
  platform::Canvas* canvas = UIFactory::CreateCanvas(engine, "DebugPanelCanvas", 30000);
  SceneObject* root = &canvas->sceneObject();
  root->DontDestroyOnLoad();
  auto* panel = root->AddComponent<DebugPanel>();

  // Over the game and under the open panel: the opening gesture's taps never reach the game (the
  // main menu would start the level on the first of them), while the open panel's controls in the
  // corner stay on top.
  platform::UIImage* zone = UIFactory::CreateImage(root, "OpeningGestureZone", {0, 0}, {0, 0, 0, 0});
  // These anchors cover the same corner that IsGestureTap tests, 0.15 across and from 0.85 up;
  // change both together.
  zone->rectTransform().SetAnchors({0, 0.85f}, {0.15f, 1});
  zone->rectTransform().SetOffsetMin({0, 0});
  zone->rectTransform().SetOffsetMax({0, 0});

  SceneObject* menu = &Stretched(root, "DebugMenu").sceneObject();
  // Sits on the menu and not on the root, so the gesture zone is not turned with it and keeps
  // matching the screen's corner.
  menu->AddComponent<DebugPanelLandscape>();
  panel->debugMenuParent = menu;
  UIFactory::CreateImage(menu, "Background", {0, 0}, kBackground)->rectTransform().Stretch();

  // The bar: two lines of tab buttons and the close button at the right.
  RectTransform& bar = UIFactory::CreateRect(menu, "Bar");
  bar.SetAnchors({0, 1}, {1, 1});
  bar.SetPivot({0.5f, 1});
  bar.SetSizeDelta({0, kBarHeight});
  bar.SetAnchoredPosition({0, 0});
  RectTransform& lines = UIFactory::CreateRect(&bar.sceneObject(), "TabButtons");
  lines.Stretch();
  lines.SetOffsetMin({16, 12});
  // Leaves 160 free at the right for the close button, which takes 120 plus its margin of 16.
  lines.SetOffsetMax({-160, -12});
  auto* tabs = lines.sceneObject().AddComponent<ui::TabView>();
  auto* column = lines.sceneObject().AddComponent<platform::VerticalLayoutGroup>();
  column->spacing = 10;
  column->childControlWidth = column->childControlHeight = true;
  column->childForceExpandWidth = column->childForceExpandHeight = true;
  for (int i = 0; i < 2; ++i) {
    SceneObject* line = &UIFactory::CreateRect(&lines.sceneObject(), "Line" + std::to_string(i)).sceneObject();
    auto* row = line->AddComponent<platform::HorizontalLayoutGroup>();
    row->spacing = 10;
    row->childAlignment = TextAnchor::MiddleLeft;
    // The column sizes the lines, but a line leaves its buttons at the template's own 214 x 100.
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    tabs->tabButtonLines.emplace_back(row);
  }
  panel->tabView = tabs;
  platform::Button* close = UIFactory::CreateButton(&bar.sceneObject(), "Close", "X", {120, 120}, PanelStyle().dangerColor, PanelStyle());
  RectTransform& cr = platform::RectOf(*close);
  cr.SetAnchors({1, 1}, {1, 1});
  cr.SetPivot({1, 1});
  cr.SetAnchoredPosition({-16, -16});
  panel->closeButton = close;

  RectTransform& content = Stretched(menu, "Tabs");
  content.SetOffsetMax({0, -kBarHeight});
  panel->tabsParent = &content.sceneObject();

  // The pad over everything else of the panel.
  SceneObject* pad = &Stretched(menu, "PasswordView").sceneObject();
  UIFactory::CreateImage(pad, "Dim", {0, 0}, {0.02f, 0.02f, 0.04f, 0.96f})->rectTransform().Stretch();
  auto* password = pad->AddComponent<PasswordView>();
  platform::UIText* title = UIFactory::CreateLabel(pad, "Title", "Developer access", 64, {900, 100}, TextAnchor::MiddleCenter,
                                                   true, PanelStyle());
  platform::RectOf(*title).SetAnchoredPosition({0, 640});
  password->dots = UIFactory::CreateLabel(pad, "Dots", "", 64, {900, 100}, TextAnchor::MiddleCenter, true, PanelStyle());
  platform::RectOf(*password->dots).SetAnchoredPosition({0, 500});
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  for (int i = 0; i < 10; ++i) {
    const int digit = order[i];
    platform::Button* b = UIFactory::CreateButton(pad, "Digit" + std::to_string(digit), std::to_string(digit), {220, 180},
                                                  PanelStyle().secondaryColor, PanelStyle());
    // Three digits to a row, with 0 alone in the middle of the fourth. Digit 6 (i = 5) has column
    // 2 and row 1, so it lies at (260, 60); digit 0 (i = 9) has column 1 and row 3, at (0, -380).
    const int col = i == 9 ? 1 : i % 3, rowIndex = i / 3;
    platform::RectOf(*b).SetAnchoredPosition({(static_cast<float>(col) - 1) * 260, 280 - static_cast<float>(rowIndex) * 220});
    b->onClick.Subscribe([p = platform::Ref<PasswordView>(password), digit] {
      if (p) p->OnDigitPressed(digit);
    });
  }
  // Stays hidden until SetShown needs a password and calls Show.
  pad->SetActive(false);
  panel->passwordView = password;
  return panel;
}

}  // namespace CorvaneTools::devtools
