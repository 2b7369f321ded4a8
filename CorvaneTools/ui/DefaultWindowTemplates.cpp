/*
 * Assembles the message and question windows as object trees in code. BuildFrame makes the panel
 * with its header and text, BuildButton adds the buttons, and each template's builder then hands
 * these parts to the window component. The templates are created on first request and kept for the
 * rest of the program, while Register makes the message window available to lookups by resource
 * path.
 */
#include "CorvaneTools/ui/DefaultWindowTemplates.h"

#include "CorvaneTools/ui/CVTButton.h"
#include "CorvaneTools/ui/MessageWindow.h"
#include "CorvaneTools/ui/WindowCustomization.h"
#include "CorvaneTools/ui/YesNoWindow.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools::ui {
namespace {

using platform::SceneObject;
using platform::UIFactory;
using platform::UIStyle;

// The layout below is worked out from this size: the header, for one, is 880 - 80 = 800 wide and
// sits at y = 320 - 90 = 230.
constexpr glm::vec2 kPanelSize{880, 640};

// Pointers to the parts the window components need; the object tree owns them.
struct Parts {
  platform::UIImage* panel;
  platform::UIText* header;
  platform::UIText* text;
};

Parts BuildFrame(SceneObject& root, const char* title) {
  const UIStyle& style = UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  platform::UIImage* panel = UIFactory::CreatePanel(&root, "Panel", kPanelSize, style);
  SceneObject* p = &panel->sceneObject();
  platform::UIText* header = UIFactory::CreateLabel(p, "Header", title, style.headerSize, {kPanelSize.x - 80, 110},
                                                    platform::TextAnchor::MiddleCenter, true, style);
  header->rectTransform().SetAnchoredPosition({0, kPanelSize.y * 0.5f - 90});
  platform::UIText* text = UIFactory::CreateLabel(p, "Text", "", style.bodySize, {kPanelSize.x - 120, 260},
                                                  platform::TextAnchor::MiddleCenter, false, style);
  text->rectTransform().SetAnchoredPosition({0, 20});
  // A long text may shrink from the style's body size down to 24 to stay inside its 760 by 260
  // box.
  text->resizeTextForBestFit = true;
  text->resizeTextMaxSize = style.bodySize;
  text->resizeTextMinSize = 24;
  return {panel, header, text};
}

platform::Button* BuildButton(SceneObject* panel, const char* name, const char* label, float x, glm::vec4 color,
                              float width) {
  const UIStyle& style = UIStyle::Default();
  platform::Button* b = UIFactory::CreateButton(panel, name, label, {width, style.buttonHeight}, color, style);
  // Leaves 40 units between the button and the panel's bottom edge: a button 120 high would get y
  // = -320 + 40 + 60 = -220.
  platform::RectOf(*b).SetAnchoredPosition({x, -kPanelSize.y * 0.5f + 40 + style.buttonHeight * 0.5f});
  b->sceneObject().AddComponent<CVTButton>();
  // A wide button needs less growth than the component's default of 1.2.
  b->sceneObject().AddComponent<ButtonScale>()->scale = 1.08f;
  return b;
}

void BuildMessageWindow(SceneObject& root) {
  Parts parts = BuildFrame(root, "Message");
  auto* w = root.AddComponent<MessageWindow>();
  w->message = parts.text;
  w->okButton = BuildButton(&parts.panel->sceneObject(), "OK", "OK", 0, UIStyle::Default().primaryColor, 420);
  auto* custom = root.AddComponent<MessageWindowCustomization>();
  custom->header = parts.header;
  custom->message = parts.text;
  // These lookups rely on the tree UIFactory makes: the button's first child must carry the label
  // and the panel must have a child named "Face". Change them together.
  custom->okText = w->okButton->sceneObject().children().front()->GetComponent<platform::UIText>();
  custom->window = parts.panel->sceneObject().FindChild("Face")->GetComponent<platform::UIImage>();
  custom->button = w->okButton->sceneObject().GetComponent<platform::UIImage>();
}

}  // namespace

const platform::Template& DefaultWindowTemplates::MessageWindowTemplate() {
  // A function-local static is built once, on the first call, so the returned reference stays
  // valid and later calls give the same template.
  static const platform::Template tpl("MessageWindow", BuildMessageWindow);
  return tpl;
}

const platform::Template& DefaultWindowTemplates::YesNoWindowTemplate() {
  static const platform::Template tpl("YesNoWindow", [](SceneObject& root) {
    Parts parts = BuildFrame(root, "Question");
    auto* w = root.AddComponent<YesNoWindow>();
    w->question = parts.text;
    const UIStyle& style = UIStyle::Default();
    // At x = -200 and 200 with a width of 360, the buttons span -380 to -20 and 20 to 380, which
    // leaves a gap of 40 between them.
    w->noButton = BuildButton(&parts.panel->sceneObject(), "No", "No", -200, style.dangerColor, 360);
    w->yesButton = BuildButton(&parts.panel->sceneObject(), "Yes", "Yes", 200, style.primaryColor, 360);
  });
  return tpl;
}

void DefaultWindowTemplates::Register() {
  // A template already found under the path wins, so a replacement must be registered before this
  // call; calling twice changes nothing.
  if (platform::Resources::Load(MessageWindow::kResourcePath)) return;
  platform::Resources::Register(MessageWindow::kResourcePath, BuildMessageWindow);
}

platform::RectTransform* DefaultWindowTemplates::Panel(Window& window) {
  // The name must match the one BuildFrame gives the panel.
  SceneObject* p = window.sceneObject().FindChild("Panel");
  return p ? dynamic_cast<platform::RectTransform*>(&p->transform()) : nullptr;
}

}  // namespace CorvaneTools::ui
