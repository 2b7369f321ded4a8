/*
 * Lets a tester browse the scene tree one level at a time in a debug tab and switch objects on and
 * off. The view holds the current object, a cached root list and a set of protected objects;
 * UpdateView turns the current level into rows, and each row hands its toggle and its down button
 * back to the view. Navigation and a successful switch both end in a redraw, so the rows follow
 * the scene's real state. The cache goes stale on disable and is rebuilt on the next enable,
 * before the first rows appear. The row template has to be registered by the time the tab's
 * builder runs.
 */
#include "CorvaneTools/devtools/SceneDisablingView.h"

#include <algorithm>

#include "CorvaneTools/common/PrefabsList.h"
#include "CorvaneTools/devtools/DebugItemLayout.h"
#include "CorvaneTools/devtools/LogsCapturer.h"
#include "CorvaneTools/devtools/PerformanceBudget.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {
using platform::SceneObject;
using platform::UIFactory;
// Active roots with exactly this name are passed over when BuildLists collects the list.
constexpr const char* kUnnamed = "New Game Object";
}  // namespace

// A null object clears the row's reference and leaves the widgets as they were. A null owner is
// accepted too: the toggle then stays usable, but pressing it does nothing.
void TransformView::Show(SceneObject* t, SceneDisablingView* owner) {
  curr = t;
  view = owner;
  if (!t) return;
  if (enabledCheckbox) {
    // Shows the effective state, not the object's own flag: a child whose flag is on under a
    // switched-off parent appears unticked. Setting it without notification keeps OnEnabledChanged
    // from running for a change that nobody made.
    enabledCheckbox->SetIsOnWithoutNotify(t->activeInHierarchy());
    enabledCheckbox->interactable = !(owner && owner->IsProtected(t));
  }
  if (nameLabel) nameLabel->text = t->name();
  if (childCountLabel) childCountLabel->text = std::to_string(t->children().size());
  if (toChildrenParent) toChildrenParent->SetActive(!t->children().empty());
}

// Runs for toggle changes and drops those made while UpdateView fills the rows, when programChange
// is set.
void TransformView::OnEnabledChanged() {
  if (!view || view->programChange || !curr || !enabledCheckbox) return;
  // Its own flag is on but an ancestor keeps it off: switching it on would change nothing.
  if (curr->activeSelf() && !curr->activeInHierarchy()) {
    enabledCheckbox->SetIsOnWithoutNotify(false);
    return;
  }
  // If the object and an ancestor are both off, this turns on the object's own flag, yet the
  // redraw leaves the row unticked until the ancestor is on as well.
  view->SetTransformEnabled(curr.get(), enabledCheckbox->isOn());
}

void TransformView::OnToChildrenPressed() {
  if (view && curr) view->ShowTransform(curr.get());
}

// Builds the list on first use or after a disable. The reference is to the member itself, so a
// later rebuild changes what the caller sees.
const std::vector<platform::Ref<SceneObject>>& SceneDisablingView::roots() {
  if (!transformsInited) BuildLists();
  return roots_;
}

void SceneDisablingView::BuildLists() {
  transformsInited = true;
  // The previous list is needed below: the engine loop takes active roots, so a root that is off
  // now can be found only here.
  std::vector<platform::Ref<SceneObject>> old = std::move(roots_);
  roots_.clear();
  // Active roots come first and kept ones follow. With A, B and C listed and B switched off, the
  // next rebuild gives A, C, B.
  for (SceneObject* r : sceneObject().engine().roots())
    if (r && !r->isDestroyed() && r->activeSelf() && r->name() != kUnnamed) roots_.emplace_back(r);
  // Roots the tester switched off stay listed so that they can be switched on again.
  for (const auto& o : old)
    if (o && !o->isDestroyed() && !o->parent() && std::find(roots_.begin(), roots_.end(), o) == roots_.end())
      roots_.push_back(o);
  // The protected set is renewed together with the list and stays as it is until the next rebuild.
  BuildProtected();
}

// Switching off an ancestor would take the object down with it, so the whole chain up to the root
// goes into the set. Objects below t are not added, and a null t adds nothing.
void SceneDisablingView::ProtectWithAncestors(const SceneObject* t) {
  for (; t; t = t->parent()) protected_.insert(t);
}

// Starts from an empty set so that objects protected earlier do not linger. The order of the steps
// does not affect the result, because a set ignores repeated entries.
void SceneDisablingView::BuildProtected() {
  protected_.clear();
  ProtectWithAncestors(&sceneObject());
  eventSystems.clear();
  for (platform::EventSystem* e : sceneObject().engine().FindObjectsOfType<platform::EventSystem>(true)) {
    eventSystems.emplace_back(e);
    ProtectWithAncestors(&e->sceneObject());
  }
  // The camera that draws the panel: an overlay canvas is drawn by the UI camera (switching it off
  // would take every canvas away, the panel's too), a camera canvas by its own camera. The main
  // camera stays protected as well, as it always was.
  debugPanelCamera = nullptr;
  platform::Engine& engine = sceneObject().engine();
  // The overlay camera comes from a static accessor, so it is compared with this view's engine and
  // dropped if it belongs to another one.
  platform::Camera* overlay = platform::CanvasRenderer::overlayCamera();
  if (overlay && &overlay->sceneObject().engine() != &engine) overlay = nullptr;
  if (auto* canvas = sceneObject().GetComponentInParent<platform::Canvas>()) {
    // Render mode and camera are read from the root canvas; the nearest canvas stands in when it
    // reports no root.
    platform::Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
    // In overlay mode the UI camera is chosen, or the main camera if there is none. In other modes
    // it is the root canvas's own camera, which may be null.
    debugPanelCamera = root->renderMode == platform::CanvasRenderMode::ScreenSpaceOverlay
                           ? (overlay ? overlay : platform::Camera::main())
                           : root->worldCamera.get();
  }
  // The three entries may be null or the same camera. In overlay mode without a UI camera the list
  // is main, null, main: the null is skipped and main's chain ends up in the set once.
  for (platform::Camera* c : {debugPanelCamera.get(), overlay, platform::Camera::main()})
    if (c) ProtectWithAncestors(&c->sceneObject());
  // What the panel's own tabs read: the captured log lines and the performance figures.
  if (LogsCapturer* logs = LogsCapturer::existing()) ProtectWithAncestors(&logs->sceneObject());
  for (PerformanceBudgetManager* m : engine.FindObjectsOfType<PerformanceBudgetManager>(true))
    ProtectWithAncestors(&m->sceneObject());
}

// Looks for this exact object, so null gives false, and so does a query made before the first
// BuildLists.
bool SceneDisablingView::IsProtected(const SceneObject* t) const { return protected_.count(t) > 0; }

// Climbs from the object to its root and puts each name in front of the text so far. For C under B
// under A the text grows as "C", "B->C", "A->B->C" and the depth is 3. Null gives 0 and an empty
// path.
std::pair<int, std::string> SceneDisablingView::GetDepthPath(const SceneObject* t) {
  // Kept between calls to reuse its memory. The return copies it, so an earlier result is not
  // touched by the next call, but calls must not overlap on different threads.
  static std::string sb;
  sb.clear();
  int depth = 0;
  while (t) {
    sb.insert(0, t->name());
    t = t->parent();
    ++depth;
    if (t) sb.insert(0, PathSeparator);
  }
  return {depth, sb};
}

// Redraws labels, back button and rows from curr. A null curr means the root list: depth 0, an
// empty path and no back button.
void SceneDisablingView::UpdateView() {
  programChange = true;
  const auto [depth, path] = GetDepthPath(curr.get());
  if (depthLabel) depthLabel->text = std::to_string(depth);
  if (pathLabel) pathLabel->text = path;
  if (backParent) backParent->SetActive(static_cast<bool>(curr));
  std::vector<SceneObject*> models;
  if (!curr) {
    for (const auto& r : roots())
      if (r) models.push_back(r.get());
  } else {
    for (const auto& c : curr->children()) models.push_back(c.get());
  }
  // Holds Refs to the objects listed in this pass, in the same order as models.
  transformModels.assign(models.begin(), models.end());
  // Without a row prefab the labels and the back button are still updated, but no rows are filled.
  if (transformPrefab)
    UpdatePrefabsList<TransformView, SceneObject*>(
        transformViews, models, transformPrefab.get(), viewsParent.get(),
        [this](SceneObject* const& t, TransformView* row) { row->Show(t, this); }, false);
  programChange = false;
}

// Repeats the protection check because a caller may come here without going through a row's locked
// toggle. Asking for the state the object already has neither redraws nor raises the event;
// otherwise listeners are told after the rows are up to date.
void SceneDisablingView::SetTransformEnabled(SceneObject* t, bool enabled) {
  if (!t || IsProtected(t) || t->activeSelf() == enabled) return;
  t->SetActive(enabled);
  UpdateView();
  onSetTransformEnabled.Invoke(t, enabled);
}

void SceneDisablingView::ShowTransform(SceneObject* newCurr) {
  curr = newCurr;
  UpdateView();
}

// The parent of a root is null, so going up from a root returns to the root list, and going up
// from there stays there.
void SceneDisablingView::OnToParentPressed() {
  curr = curr ? curr->parent() : nullptr;
  UpdateView();
}

// Each opening starts at the root list, whatever level was shown before.
void SceneDisablingView::OnEnable() {
  changed = false;
  if (!transformsInited) BuildLists();
  curr = nullptr;
  UpdateView();
}

// Marks the cache stale but keeps its entries, because the next BuildLists needs them to carry
// over switched-off roots.
void SceneDisablingView::OnDisable() { transformsInited = false; }

void ChromaKeyDebugView::RegisterTemplate() {
  platform::Resources::Register(TransformView::kTemplatePath, [](SceneObject& root) {
    platform::RectTransform& r = platform::EnsureRectTransform(root);
    r.SetSizeDelta({1000, 100});
    root.AddComponent<platform::LayoutElement>()->preferredHeight = 100;
    auto* row = root.AddComponent<TransformView>();
    // The handlers capture this Ref and test it before calling the row.
    const platform::Ref<TransformView> self(row);
    platform::Toggle* t = UIFactory::CreateToggle(&root, "Enabled", "", {100, 90});
    // Anchor and pivot sit on the left edge, so x counts from there: the toggle covers 10 to 110
    // and the name, placed at 130, runs to 730.
    platform::RectOf(*t).SetAnchors({0, 0.5f}, {0, 0.5f});
    platform::RectOf(*t).SetPivot({0, 0.5f});
    platform::RectOf(*t).SetAnchoredPosition({10, 0});
    t->onValueChanged.Subscribe([self](bool) {
      if (self) self->OnEnabledChanged();
    });
    row->enabledCheckbox = t;
    row->nameLabel = UIFactory::CreateLabel(&root, "Name", "", 40, {600, 90}, platform::TextAnchor::MiddleLeft);
    row->nameLabel->color = DebugColors::text;
    platform::RectOf(*row->nameLabel).SetAnchors({0, 0.5f}, {0, 0.5f});
    platform::RectOf(*row->nameLabel).SetPivot({0, 0.5f});
    platform::RectOf(*row->nameLabel).SetAnchoredPosition({130, 0});
    row->childCountLabel = UIFactory::CreateLabel(&root, "ChildCount", "", 36, {100, 90});
    row->childCountLabel->color = DebugColors::muted;
    // Measured from the right edge instead. In a row 1000 wide the count covers 750 to 850 and the
    // down button 870 to 990, so neither meets the name.
    platform::RectOf(*row->childCountLabel).SetAnchors({1, 0.5f}, {1, 0.5f});
    platform::RectOf(*row->childCountLabel).SetPivot({1, 0.5f});
    platform::RectOf(*row->childCountLabel).SetAnchoredPosition({-150, 0});
    platform::Button* down = UIFactory::CreateButton(&root, "ToChildren", ">", {120, 84}, DebugColors::blue);
    platform::RectOf(*down).SetAnchors({1, 0.5f}, {1, 0.5f});
    platform::RectOf(*down).SetPivot({1, 0.5f});
    platform::RectOf(*down).SetAnchoredPosition({-10, 0});
    down->onClick.Subscribe([self] {
      if (self) self->OnToChildrenPressed();
    });
    row->toChildrenParent = &down->sceneObject();
  });
  platform::Resources::Register(kTemplatePath, [](SceneObject& root) {
    platform::EnsureRectTransform(root).Stretch();
    auto* item = root.AddComponent<ChromaKeyDebugView>();
    platform::Engine& e = root.engine();
    SceneObject* holder = e.CreateObject("SceneDisabling", &root);
    platform::EnsureRectTransform(*holder).Stretch();
    auto* view = holder->AddComponent<SceneDisablingView>();
    item->sceneDisabling = view;
    const platform::Ref<SceneDisablingView> self(view);

    platform::RectTransform& top = UIFactory::CreateRect(holder, "Top");
    top.SetAnchors({0, 1}, {1, 1});
    top.SetPivot({0.5f, 1});
    // With anchors on both sides the width is relative to the parent: -32 leaves 16 on each side.
    top.SetSizeDelta({-32, 220});
    top.SetAnchoredPosition({0, -16});
    DebugItemLayout l(top.sceneObject(), 0);
    view->pathLabel = l.Text("Path", "", 36, 2);
    platform::RectTransform& bar = l.Row("Bar", 100);
    platform::UIText* caption = UIFactory::CreateLabel(&bar.sceneObject(), "DepthCaption", "Depth", 40, {140, 100},
                                                       platform::TextAnchor::MiddleLeft);
    caption->color = DebugColors::muted;
    platform::RectOf(*caption).SetAnchors({0, 0.5f}, {0, 0.5f});
    platform::RectOf(*caption).SetPivot({0, 0.5f});
    platform::RectOf(*caption).SetAnchoredPosition({10, 0});
    view->depthLabel = UIFactory::CreateLabel(&bar.sceneObject(), "Depth", "0", 44, {200, 100}, platform::TextAnchor::MiddleLeft, true);
    view->depthLabel->color = DebugColors::text;
    platform::RectOf(*view->depthLabel).SetAnchors({0, 0.5f}, {0, 0.5f});
    platform::RectOf(*view->depthLabel).SetPivot({0, 0.5f});
    platform::RectOf(*view->depthLabel).SetAnchoredPosition({160, 0});
    platform::Button* back = UIFactory::CreateButton(&bar.sceneObject(), "Back", "< Parent", {320, 100}, DebugColors::grey);
    platform::RectOf(*back).SetAnchors({1, 0.5f}, {1, 0.5f});
    platform::RectOf(*back).SetPivot({1, 0.5f});
    platform::RectOf(*back).SetAnchoredPosition({0, 0});
    back->onClick.Subscribe([self] {
      if (self) self->OnToParentPressed();
    });
    view->backParent = &back->sceneObject();

    platform::ScrollRect* scroll = UIFactory::CreateScrollView(holder, "Rows", {1000, 1000}, true);
    platform::RectTransform& sr = platform::RectOf(*scroll);
    sr.Stretch();
    sr.SetOffsetMin({16, 16});
    // The top block starts 16 down and is 220 high, ending at 236, so an inset of 250 keeps the
    // list 14 below it.
    sr.SetOffsetMax({-16, -250});
    if (auto* bg = scroll->sceneObject().GetComponent<platform::UIImage>()) bg->color = {0, 0, 0, 0.2f};
    // Rows go into the scroll content so that they move with it, or into the scroll object itself
    // if it has no content.
    view->viewsParent = scroll->content ? &scroll->content->sceneObject() : &scroll->sceneObject();

    // The row template waits, switched off, beside the list.
    const platform::Template* rowTemplate = platform::Resources::Load(TransformView::kTemplatePath);
    // Relies on the row template being registered already, which the first call above has done.
    SceneObject* prototype = rowTemplate->Instantiate(holder);
    prototype->SetActive(false);
    view->transformPrefab = prototype->GetComponent<TransformView>();
  });
}

}  // namespace CorvaneTools::devtools
