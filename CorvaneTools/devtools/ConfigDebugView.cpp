/*
 * Builds the Config tab at run time from the live balance components. Rebuild makes one scroll
 * view with a BalanceConfigEditor per component, and UpdateView then sends an EditorBuilder
 * through that component's members to add a row for each. A row keeps a getter and a setter, so an
 * edit goes straight into the component and is read back for display. A generation number,
 * compared on enable and on update, tells when the tabs are out of date. RegisterTemplate lays out
 * the frame and sets tabsView and tabsParent, without which Rebuild does nothing.
 */
#include "CorvaneTools/devtools/ConfigDebugView.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "CorvaneTools/devtools/ConfigExportImport.h"
#include "CorvaneTools/ui/TabView.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::devtools {

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::TextAnchor;
using platform::UIFactory;

constexpr float kRowHeight = 96;
constexpr glm::vec4 kText{0.93f, 0.94f, 0.97f, 1.0f};
constexpr glm::vec4 kMuted{0.62f, 0.66f, 0.74f, 1.0f};

// Called without a precision, to_chars writes the shortest text that reads back as the same value,
// whatever the locale: 0.1f gives "0.1", not "0.100000001". A failed conversion gives an empty
// string.
template <class T>
std::string NumberText(T v) {
  char buffer[48];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// A row of the editor list: the title indented by its depth, the control on the right.
SceneObject* Row(SceneObject* parent, const std::string& name, int indent, platform::UIText*& title, bool muted = false) {
  RectTransform& row = UIFactory::CreateRect(parent, name, {1000, kRowHeight});
  row.sceneObject().AddComponent<platform::LayoutElement>()->preferredHeight = kRowHeight;
  title = UIFactory::CreateLabel(&row.sceneObject(), "Title", name, 40, {0, 0}, TextAnchor::MiddleLeft, !muted);
  title->color = muted ? kMuted : kText;
  title->raycastTarget = false;
  RectTransform& t = title->rectTransform();
  t.Stretch();
  // Depth 2 puts the title 65 units from the left. The 400 units left free on the right hold the
  // widest control, 370 plus its margin of 10.
  t.SetOffsetMin({static_cast<float>(indent) * 30 + 5, 0});
  t.SetOffsetMax({-400, 0});
  return &row.sceneObject();
}

// Turns each visited member into a row under the parent. Value rows are also added to the caller's
// list, in visiting order, so that ShowValues can refresh them; label rows are not, and keep the
// text they were made with. The list is held by reference and must outlive the builder.
class EditorBuilder final : public IMemberVisitor {
 public:
  EditorBuilder(SceneObject* parent, std::vector<IDebugPanelParamEditor*>& editors) : parent_(parent), editors_(editors) {}

  void Float(const std::string& name, int indent, std::function<float()> get, std::function<void(float)> set) override {
    Number<DebugPanelFloatEditor, float>(name, indent, std::move(get), std::move(set));
  }
  void Double(const std::string& name, int indent, std::function<double()> get, std::function<void(double)> set) override {
    Number<DebugPanelDoubleEditor, double>(name, indent, std::move(get), std::move(set));
  }
  void Int(const std::string& name, int indent, std::function<int()> get, std::function<void(int)> set) override {
    Number<DebugPanelIntEditor, int>(name, indent, std::move(get), std::move(set));
  }
  void Bool(const std::string& name, int indent, std::function<bool()> get, std::function<void(bool)> set) override {
    platform::UIText* title = nullptr;
    SceneObject* row = Row(parent_, name, indent, title);
    auto* editor = row->AddComponent<DebugPanelBoolEditor>();
    editor->title = title;
    platform::Toggle* toggle = UIFactory::CreateToggle(row, "Toggle", "", {120, 80});
    Right(platform::RectOf(*toggle), 120);
    editor->toggle = toggle;
    editor->Init(name, indent, std::move(get), std::move(set));
    // The handler tests its Ref first, so a toggle that outlives its editor does nothing. Show
    // runs after the setter so that the toggle displays what the component now holds, not merely
    // what was pressed.
    toggle->onValueChanged.Subscribe([e = platform::Ref<DebugPanelBoolEditor>(editor)](bool on) {
      if (!e || !e->set) return;
      e->set(on);
      e->Show();
    });
    editors_.push_back(editor);
  }
  void Label(const std::string& text, int indent) override {
    platform::UIText* title = nullptr;
    SceneObject* row = Row(parent_, text, indent, title, true);
    row->AddComponent<DebugPanelParamEditorLabel>()->title = title;
    // A label row has no control, so its text takes back the space that Row keeps free on the
    // right.
    title->rectTransform().SetOffsetMax({0, 0});
  }

 private:
  // Anchors and pivot both sit at the middle of the right edge, so the -10 is the gap to that edge
  // and a wider control grows to the left.
  static void Right(RectTransform& r, float width) {
    r.SetAnchors({1, 0.5f}, {1, 0.5f});
    r.SetPivot({1, 0.5f});
    r.SetAnchoredPosition({-10, 0});
    r.SetSizeDelta({width, 80});
  }
  // Shared by the three number kinds, which differ in the editor class E and the value type T. The
  // field stays blank here; UpdateView fills it through ShowValues once every row exists.
  template <class E, class T>
  void Number(const std::string& name, int indent, std::function<T()> get, std::function<void(T)> set) {
    platform::UIText* title = nullptr;
    SceneObject* row = Row(parent_, name, indent, title);
    auto* editor = row->AddComponent<E>();
    editor->title = title;
    platform::InputField* input = UIFactory::CreateInputField(row, "Input", "", {370, 80});
    Right(platform::RectOf(*input), 370);
    editor->input = input;
    editor->Init(name, indent, std::move(get), std::move(set));
    input->onEndEdit.Subscribe([e = platform::Ref<E>(editor)](const std::string& text) {
      if (e) e->OnEndEdit(text);
    });
    editors_.push_back(editor);
  }

  SceneObject* parent_;
  std::vector<IDebugPanelParamEditor*>& editors_;
};

// "KeelhartProgressSkinConfig" as "Keelhart Progress Skin Config", so that a tab button's label
// wraps between words.
std::string WordsOf(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // A space goes in just where a capital follows a small letter, so runs of capitals stay
    // together: "MaxHPValue" becomes "Max HPValue". The casts to unsigned char are needed because
    // the cctype functions are undefined for negative values.
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) out += ' ';
    out += name[i];
  }
  return out;
}

}  // namespace

template <class T>
void DebugPanelParamEditor<T>::Init(const std::string& name, int indent, std::function<T()> getter,
                                    std::function<void(T)> setter) {
  // Row has already applied the indent to the title's position.
  static_cast<void>(indent);
  if (title) title->text = name;
  get = std::move(getter);
  set = std::move(setter);
}

template <class T>
void DebugPanelNumberEditor<T>::Show() {
  // The base class depends on T, so its members must be reached through this-> to be found.
  if (this->input && this->get) this->input->SetText(NumberText(this->get()));
}

template <class T>
void DebugPanelNumberEditor<T>::OnEndEdit(const std::string& text) {
  T value{};
  // Text that does not parse leaves the component unchanged and stays in the field as typed. Text
  // that does is applied, then rewritten from the stored value, so "1.50" comes back as "1.5".
  if (!TryParse(text, value) || !this->set) return;
  this->set(value);
  Show();
}

void DebugPanelBoolEditor::Show() {
  // Setting the toggle without notifying keeps a mere refresh from calling the setter, and from
  // coming back here through the handler.
  if (toggle && get) toggle->SetIsOnWithoutNotify(get());
}

// The template members are defined in this source file, so each value type is instantiated here
// for other files to link against. An editor for a new type needs its own line.
template class DebugPanelParamEditor<float>;
template class DebugPanelParamEditor<double>;
template class DebugPanelParamEditor<int>;
template class DebugPanelParamEditor<bool>;
template class DebugPanelNumberEditor<float>;
template class DebugPanelNumberEditor<double>;
template class DebugPanelNumberEditor<int>;

void DebugPanelConfigEditor::UpdateView() {
  SceneObject* where = parent ? parent.get() : &sceneObject();
  // The children are gathered first because destroying one at once changes the list being walked.
  std::vector<SceneObject*> old;
  for (auto& child : where->children()) old.push_back(child.get());
  for (SceneObject* child : old) sceneObject().engine().DestroyImmediate(child);
  // The list holds plain pointers into the rows just destroyed, so it must be emptied before
  // anything calls ShowValues. With no config it stays empty.
  editors.clear();
  if (BalanceSettingsBase* config = configInstance()) {
    EditorBuilder builder(where, editors);
    config->VisitMembers(builder);
  }
  ShowValues();
}

void DebugPanelConfigEditor::ShowValues() {
  for (IDebugPanelParamEditor* e : editors) e->Show();
}

void BalanceConfigEditor::SetConfig(BalanceSettingsBase* c) {
  config = c;
  UpdateView();
}

void ConfigDebugView::AwakePlaying() {
  // Lets the static UpdateConfigValuesView find the panel after an import. With several panels,
  // the latest to awake is the one refreshed.
  instance = this;
  Rebuild();
}

void ConfigDebugView::OnEnablePlaying() {
  CVTModuleDebugPanel::OnEnablePlaying();
  RebuildIfComponentsChanged();
}

// Polling costs one comparison of numbers while nothing has changed, and catches components that
// come or go while the tab is open.
void ConfigDebugView::UpdatePlaying() { RebuildIfComponentsChanged(); }

void ConfigDebugView::RebuildIfComponentsChanged() {
  if (builtGeneration_ != BalanceSettingsBase::generation()) Rebuild();
}

void ConfigDebugView::OnDestroy() {
  // An older panel that is destroyed late must not clear the pointer to a newer one.
  if (instance == this) instance = nullptr;
}

void ConfigDebugView::Rebuild() {
  if (!tabsView || !tabsParent) return;
  // Recorded after the check above, so a panel that is not wired yet still counts as out of date
  // and tries again on the next update.
  builtGeneration_ = BalanceSettingsBase::generation();
  // The shown tab is remembered by name, since its index can shift when components are added or
  // removed.
  std::string shownName;
  if (tabsView->tabInd >= 0 && static_cast<size_t>(tabsView->tabInd) < tabsView->tabs.size())
    if (platform::SceneObject* shown = tabsView->tabs[static_cast<size_t>(tabsView->tabInd)].get()) shownName = shown->name();
  tabsView->Clear();
  // Each editor sits on its scroll view's object, so destroying that object removes the whole page
  // with its rows.
  for (auto& e : configEditors)
    if (e) sceneObject().engine().DestroyImmediate(&e->sceneObject());
  configEditors.clear();
  // This is a copy, so sorting it leaves the registry's own order alone. The key is the object's
  // name and then the type, as in "Hero (MoveConfig)"; equal keys keep their registry order.
  std::vector<BalanceSettingsBase*> configs = BalanceSettingsBase::instances();
  std::stable_sort(configs.begin(), configs.end(), [](const BalanceSettingsBase* a, const BalanceSettingsBase* b) {
    return a->sceneObject().name() + " (" + a->balanceTypeName() + ")" < b->sceneObject().name() + " (" + b->balanceTypeName() + ")";
  });
  // Being static, the button template is made on the first rebuild and reused by later ones.
  static const platform::Template button("ConfigTabButton", [](SceneObject& root) {
    platform::EnsureRectTransform(root).SetSizeDelta({250, 96});
    root.AddComponent<platform::UIImage>()->color = {0.30f, 0.34f, 0.42f, 1.0f};
    root.AddComponent<platform::Button>();
    platform::UIText* label = UIFactory::CreateLabel(&root, "Label", "", 32, {236, 92}, TextAnchor::MiddleCenter, true);
    label->color = {1, 1, 1, 1};
    // Long names wrap between their words (see WordsOf) and shrink to fit, never cut.
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 18;
    label->resizeTextMaxSize = 32;
  });
  // Components on one object share its name: such tabs are told apart by their types.
  auto label = [&](const BalanceSettingsBase* c) {
    // The count includes the component itself, so more than one means the name is shared. Two
    // components both named "Hero" are then labelled by their types.
    const auto same = std::count_if(configs.begin(), configs.end(), [&](auto* o) { return o->tabName() == c->tabName(); });
    return same > 1 ? c->balanceTypeName() : c->tabName();
  };
  for (BalanceSettingsBase* config : configs) {
    platform::ScrollRect* scroll = UIFactory::CreateScrollView(tabsParent.get(), label(config), {1000, 1000}, true);
    platform::RectOf(*scroll).Stretch();
    if (auto* bg = scroll->sceneObject().GetComponent<platform::UIImage>()) bg->color = {0, 0, 0, 0};
    auto* editor = scroll->sceneObject().AddComponent<BalanceConfigEditor>();
    // Rows go into the scrolled content when there is one, otherwise straight onto the scroll
    // view.
    editor->parent = scroll->content ? &scroll->content->sceneObject() : &scroll->sceneObject();
    editor->SetConfig(config);
    configEditors.emplace_back(editor);
    tabsView->AddTab(label(config), &scroll->sceneObject(), button);
    // Only the button's text gets the spaced words. The scroll view keeps the plain label as its
    // name, and that is what shownName is compared with on the next rebuild.
    if (platform::Button* made = tabsView->tabButtons.empty() ? nullptr : tabsView->tabButtons.back().get())
      if (auto* text = made->sceneObject().GetComponentInChildren<platform::UIText>()) text->text = WordsOf(label(config));
  }
  if (configEditors.empty()) return;
  // Falls back to the first tab when the one shown before is gone.
  int32_t shown = 0;
  for (size_t i = 0; i < tabsView->tabs.size(); ++i)
    if (tabsView->tabs[i] && tabsView->tabs[i]->name() == shownName) shown = static_cast<int32_t>(i);
  tabsView->SetShownTab(shown);
}

void ConfigDebugView::UpdateConfigValuesView() {
  if (!instance) return;
  for (auto& e : instance->configEditors)
    if (e) e->ShowValues();
}

void ConfigDebugView::RegisterTemplate() {
  platform::Resources::Register(kTemplatePath, [](SceneObject& root) {
    platform::EnsureRectTransform(root).Stretch();
    auto* view = root.AddComponent<ConfigDebugView>();
    // Config tabs along the top, the chosen component's editors, the balance buttons at the bottom.
    RectTransform& lines = UIFactory::CreateRect(&root, "ConfigTabs");
    lines.SetAnchors({0, 1}, {1, 1});
    lines.SetPivot({0.5f, 1});
    // With the anchors stretched across the parent, -32 leaves a margin of 16 on each side.
    lines.SetSizeDelta({-32, 200});
    lines.SetAnchoredPosition({0, -8});
    auto* tabs = lines.sceneObject().AddComponent<ui::TabView>();
    auto* column = lines.sceneObject().AddComponent<platform::VerticalLayoutGroup>();
    column->spacing = 8;
    column->childControlWidth = column->childControlHeight = true;
    column->childForceExpandWidth = column->childForceExpandHeight = true;
    // Two lines with a gap of 8 share the height of 200, so each gets 96, the height of a tab
    // button. The lines do not control their children's size, so buttons keep their own 250 by 96.
    for (int i = 0; i < 2; ++i) {
      auto* row = UIFactory::CreateRect(&lines.sceneObject(), "Line" + std::to_string(i)).sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
      row->spacing = 8;
      row->childAlignment = TextAnchor::MiddleLeft;
      row->childControlWidth = row->childControlHeight = false;
      row->childForceExpandWidth = row->childForceExpandHeight = false;
      tabs->tabButtonLines.emplace_back(row);
    }
    view->tabsView = tabs;
    RectTransform& body = UIFactory::CreateRect(&root, "Editors");
    body.Stretch();
    // The bottom inset of 260 clears the buttons, which reach from 130 to 250, and the top inset
    // of 220 clears the tab lines, which end at 208. The status text takes 20 to 120 below the
    // buttons.
    body.SetOffsetMin({16, 260});
    body.SetOffsetMax({-16, -220});
    view->tabsParent = &body.sceneObject();

    RectTransform& buttons = UIFactory::CreateRect(&root, "Buttons");
    buttons.SetAnchors({0, 0}, {1, 0});
    buttons.SetPivot({0.5f, 0});
    buttons.SetSizeDelta({-32, 120});
    buttons.SetAnchoredPosition({0, 130});
    auto* row = buttons.sceneObject().AddComponent<platform::HorizontalLayoutGroup>();
    row->spacing = 12;
    row->childControlWidth = row->childControlHeight = true;
    row->childForceExpandWidth = row->childForceExpandHeight = true;
    platform::UIText* status = UIFactory::CreateLabel(&root, "Status", "", 34, {1000, 100}, TextAnchor::MiddleCenter);
    status->color = kMuted;
    RectTransform& sr = status->rectTransform();
    sr.SetAnchors({0, 0}, {1, 0});
    sr.SetPivot({0.5f, 0});
    sr.SetSizeDelta({-32, 100});
    sr.SetAnchoredPosition({0, 20});
    view->status = status;
    struct Action {
      const char* label;
      glm::vec4 color;
      std::function<std::string()> run;
    };
    const glm::vec4 blue{0.25f, 0.56f, 0.96f, 1}, grey{0.36f, 0.40f, 0.48f, 1}, red{0.96f, 0.40f, 0.33f, 1};
    // An import that set nothing (an empty file, a blank clipboard) says so rather than success.
    auto outcome = [](const ConfigExportImport::ImportResult& r, const char* done, const char* nothing) {
      if (!r.ok) return "Not applied: " + r.error;
      return std::string(r.applied > 0 ? done : nothing);
    };
    for (const Action& a : {
             Action{"Save", blue, [] { return ConfigExportImport::Save() ? "Saved to the device" : "Saving failed (see Logs)"; }},
             Action{"Load", blue, [outcome] {
                      // The file is looked for first because Load returns the same default result
                      // for a missing file as for an empty one, and the two deserve different
                      // messages.
                      return ConfigExportImport::saveExists()
                                 ? outcome(ConfigExportImport::Load(), "Loaded", "The saved balance is empty: nothing loaded")
                                 : std::string("No saved balance");
                    }},
             Action{"Copy", grey, [] { return ConfigExportImport::Copy(), std::string("Copied to the clipboard"); }},
             Action{"Paste", grey, [outcome] {
                      return outcome(ConfigExportImport::Paste(), "Applied from the clipboard",
                                     "The clipboard holds no balance: nothing applied");
                    }},
             Action{"Clear", red, [] { return ConfigExportImport::ClearSave(), std::string("Saved balance removed"); }},
         }) {
      platform::Button* b = UIFactory::CreateButton(&buttons.sceneObject(), a.label, a.label, {180, 110}, a.color);
      // The action is copied into the handler because the list of actions ends with this loop. It
      // runs before the label is tested, so the button works even when the status text is gone.
      b->onClick.Subscribe([run = a.run, s = platform::Ref<platform::UIText>(status)] {
        const std::string text = run();
        if (s) s->text = text;
      });
    }
  });
}

}  // namespace CorvaneTools::devtools
