/*
 * Keeps a row of buttons in step with a list of tab objects: position i in one list belongs to
 * position i in the other. Awake() wires the buttons already listed and shows the start tab, while
 * AddTab() grows both lists at run time and wires its own button. Clicks and the start tab both go
 * through SetShownTab().
 */
#include "CorvaneTools/ui/TabView.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

using platform::SceneObject;

void TabView::Connect(platform::Button* button, int32_t index) {
  if (!button) return;
  // The handler checks its Ref at click time, so a button that outlives the tab view does nothing.
  platform::Ref<TabView> self(this);
  button->onClick.Subscribe([self, index] {
    if (TabView* t = self.get()) t->SetShownTab(index);
  });
}

void TabView::Awake() {
  for (size_t i = 0; i < tabButtons.size(); ++i) Connect(tabButtons[i].get(), static_cast<int32_t>(i));
  SetShownTab(startTabInd);
}

// An index outside the list, such as -1, matches nothing: it hides every tab and leaves every
// button clickable.
void TabView::SetShownTab(int32_t index) {
  tabInd = index;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (SceneObject* t = tabs[i].get()) t->SetActive(static_cast<int32_t>(i) == index);
  for (size_t i = 0; i < tabButtons.size(); ++i)
    if (platform::Button* b = tabButtons[i].get()) b->interactable = static_cast<int32_t>(i) != index;
}

// The new tab is neither shown nor hidden here; the next SetShownTab() decides its state.
void TabView::AddTab(const std::string& name, SceneObject* tab, const platform::Template& buttonTemplate) {
  if (tab) tab->SetName(name);
  SceneObject* copy = sceneObject().engine().Instantiate(buttonTemplate, &sceneObject());
  copy->SetName(name + "TabButton");
  if (!copy->children().empty())
    if (auto* label = copy->children().front()->GetComponent<platform::UIText>()) label->text = name;
  auto* button = copy->GetComponent<platform::Button>();
  if (!button) platform::Log::Error("TabView.AddTab: the button template '" + buttonTemplate.name() + "' has no button");
  // Taken before the push, so the size is the new tab's own index. A null button is ignored by
  // Connect() but still stored, which keeps the two lists aligned.
  Connect(button, static_cast<int32_t>(tabs.size()));
  tabButtons.emplace_back(button);
  tabs.emplace_back(tab);
  ArrangeButtons();
}

void TabView::ArrangeButtons() {
  std::vector<SceneObject*> lines;
  for (auto& l : tabButtonLines)
    if (platform::HorizontalLayoutGroup* g = l.get()) lines.push_back(&g->sceneObject());
  // Rounded up: 5 buttons over 2 lines give (5 + 1) / 2 = 3, so buttons 0 to 2 go to the first
  // line and 3 and 4 to the second.
  const size_t count = tabButtons.size();
  // k buttons a line, the last lines possibly empty.
  const size_t perLine = lines.empty() ? count : (count + lines.size() - 1) / lines.size();
  for (size_t i = 0; i < count; ++i) {
    platform::Button* b = tabButtons[i].get();
    if (!b) continue;
    SceneObject* parent = lines.empty() ? &sceneObject() : lines[std::min(i / std::max<size_t>(perLine, 1), lines.size() - 1)];
    platform::Transform& t = b->transform();
    t.SetParent(&parent->transform(), false);
    t.localScale = glm::vec3(1.0f);
    t.localRotation = glm::quat(1, 0, 0, 0);
    t.localPosition.z = 0.0f;
  }
}

// Tab objects outside those parents are dropped from the list but not destroyed, and tabInd keeps
// its last value.
void TabView::Clear() {
  std::vector<SceneObject*> parents;
  for (auto& l : tabButtonLines)
    if (platform::HorizontalLayoutGroup* g = l.get()) parents.push_back(&g->sceneObject());
  if (tabButtonLines.empty()) parents.push_back(&sceneObject());
  // Collected first: outside a frame destruction happens at once and changes the child lists.
  std::vector<platform::Ref<SceneObject>> doomed;
  for (SceneObject* p : parents)
    for (auto& child : p->children()) doomed.emplace_back(child.get());
  for (auto& o : doomed)
    if (SceneObject* alive = o.get()) SceneObject::Destroy(alive);
  tabButtons.clear();
  tabs.clear();
}

}  // namespace CorvaneTools::ui
