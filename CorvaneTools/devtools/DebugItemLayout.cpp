/*
 * Stacks a debug item's controls in rows from the top down, with y_ as the shared cursor that Row
 * moves on and the other row builders reach through Row. Each builder asks Row for a strip and
 * fills it with controls from UIFactory, so the order of calls is the order on screen. Finish
 * belongs after the last row, since it turns the cursor into the item's height. WholeTabScroll
 * stands apart: it prepares a scrolling area whose returned object can serve as a layout's root.
 */
#include "CorvaneTools/devtools/DebugItemLayout.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

using platform::RectTransform;
using platform::UIFactory;

// The row hangs by its top edge from the root's top edge, so its offset is the negated cursor.
// With padding 10, a first row of height 100 sits at -10 and moves y_ to 120, where the next one
// starts. The anchors span the root's width, so a size of -2 * pad_ leaves one padding free on
// each side.
RectTransform& DebugItemLayout::Row(const std::string& name, float height) {
  RectTransform& r = UIFactory::CreateRect(&root_, name);
  r.SetAnchors({0, 1}, {1, 1});
  r.SetPivot({0.5f, 1});
  r.SetSizeDelta({-2 * pad_, height});
  r.SetAnchoredPosition({0, -y_});
  y_ += height + pad_;
  return r;
}

platform::UIText* DebugItemLayout::Text(const std::string& name, const std::string& text, int size, int lines,
                                        glm::vec4 color) {
  // Allows 1.3 times the font size per line plus 12 spare: one line at size 40 gives 64, two give
  // 116.
  const float height = static_cast<float>(lines) * static_cast<float>(size) * 1.3f + 12;
  RectTransform& r = Row(name, height);
  platform::UIText* t = UIFactory::CreateLabel(&r.sceneObject(), "Text", text, size, {100, 100},
                                               platform::TextAnchor::UpperLeft);
  t->color = color;
  t->raycastTarget = false;
  platform::RectOf(*t).Stretch();
  return t;
}

std::vector<platform::Button*> DebugItemLayout::Buttons(const std::vector<DebugAction>& actions, float height) {
  RectTransform& row = Row("Buttons", height);
  auto* group = row.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  group->spacing = 12;
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandWidth = group->childForceExpandHeight = true;
  std::vector<platform::Button*> made;
  for (const DebugAction& a : actions) {
    platform::Button* b = UIFactory::CreateButton(&row.sceneObject(), a.label, a.label, {150, height}, a.color);
    if (auto* label = b->sceneObject().GetComponentInChildren<platform::UIText>()) label->fontSize = 38;
    // The handler holds its own copy of the action, so the caller's list need not outlive the
    // buttons. An empty run leaves the button without a handler, yet it still appears in the
    // result.
    if (a.run) b->onClick.Subscribe([run = a.run] { run(); });
    made.push_back(b);
  }
  return made;
}

platform::Toggle* DebugItemLayout::ToggleRow(const std::string& name, const std::string& caption) {
  RectTransform& row = Row(name, 90);
  platform::Toggle* t = UIFactory::CreateToggle(&row.sceneObject(), name, caption, {900, 90});
  RectTransform& tr = platform::RectOf(*t);
  tr.SetAnchors({0, 0.5f}, {0, 0.5f});
  tr.SetPivot({0, 0.5f});
  tr.SetAnchoredPosition({0, 0});
  for (platform::UIText* label : t->sceneObject().GetComponentsInChildren<platform::UIText>(true)) label->color = DebugColors::text;
  return t;
}

std::pair<platform::InputField*, platform::Button*> DebugItemLayout::Field(const std::string& name,
                                                                           const std::string& placeholder,
                                                                           const std::string& label, glm::vec4 color) {
  RectTransform& row = Row(name, 100);
  auto* group = row.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
  group->spacing = 12;
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = true;
  platform::InputField* field = UIFactory::CreateInputField(&row.sceneObject(), "Field", placeholder, {600, 100});
  auto* fe = field->sceneObject().AddComponent<platform::LayoutElement>();
  fe->preferredWidth = 600;
  // Forced expansion is off for this row, so the flexible width lets the field take the spare
  // space while the button keeps to its preferred 300.
  fe->flexibleWidth = 1;
  platform::Button* button = nullptr;
  if (!label.empty()) {
    button = UIFactory::CreateButton(&row.sceneObject(), "Button", label, {300, 100}, color);
    if (auto* l = button->sceneObject().GetComponentInChildren<platform::UIText>()) l->fontSize = 38;
    button->sceneObject().AddComponent<platform::LayoutElement>()->preferredWidth = 300;
  }
  return {field, button};
}

platform::Dropdown* DebugItemLayout::DropdownRow(const std::string& name, const std::vector<std::string>& options) {
  RectTransform& row = Row(name, 100);
  platform::Dropdown* d = UIFactory::CreateDropdown(&row.sceneObject(), "Dropdown", options, {900, 100});
  platform::RectOf(*d).Stretch();
  return d;
}

// The height includes the padding below the last row, because y_ has already moved past it. Rows
// added afterwards are not counted until this is called again.
float DebugItemLayout::Finish() {
  platform::EnsureRectTransform(root_).SetSizeDelta({1000, y_});
  auto* le = root_.GetComponent<platform::LayoutElement>();
  if (!le) le = root_.AddComponent<platform::LayoutElement>();
  le->preferredHeight = y_;
  return y_;
}

platform::SceneObject& WholeTabScroll(platform::SceneObject& root) {
  platform::EnsureRectTransform(root).Stretch();
  platform::ScrollRect* scroll = UIFactory::CreateScrollView(&root, "Scroll", {1000, 1000}, true);
  RectTransform& sr = platform::RectOf(*scroll);
  sr.Stretch();
  sr.SetOffsetMin({16, 16});
  sr.SetOffsetMax({-16, -16});
  if (auto* bg = scroll->sceneObject().GetComponent<platform::UIImage>()) bg->color = {0, 0, 0, 0.2f};
  // Without a content object the rows go straight into the scroll object, so the caller gets a
  // usable parent either way.
  return scroll->content ? scroll->content->sceneObject() : scroll->sceneObject();
}

}  // namespace CorvaneTools::devtools
