/*
 * Builds ready-wired UI objects from a few arguments and a UIStyle. The controls all start from
 * CreateRect, which makes a scene object with a RectTransform; the builders then add components to
 * it, hang child rectangles under it and hand the children to the control through its pointer
 * fields. Children are created back to front, so the order of the CreateRect calls is also the
 * drawing order. Style values are copied in while building, so a later change to a style does not
 * reach objects already made.
 */
#include "platform/ui/UIFactory.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace platform {
namespace {

/// The rounded, sliced panel behind every field-like control.
UIImage* AddFieldBackground(SceneObject& object, const UIStyle& style) {
  // The image goes on the control's own object, not on a child. Callers that need the box
  // elsewhere, as the toggle does, pass a child and move it through the returned image.
  auto* bg = object.AddComponent<UIImage>();
  bg->sprite = ProceduralSprites::RoundedRect(style.fieldRadius);
  bg->type = UIImage::Type::Sliced;
  bg->color = style.fieldColor;
  return bg;
}

}  // namespace

const UIStyle& UIStyle::Default() {
  // Built on the first call and kept until the program ends, so the reference may be held and can
  // serve as a default argument.
  static const UIStyle style;
  return style;
}

EventSystem* UIFactory::EnsureEventSystem(Engine& engine) {
  // An existing dispatcher is reused, so calling this once per canvas still leaves a single one.
  if (auto* es = engine.FindObjectOfType<EventSystem>(true)) return es;
  return engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

Canvas* UIFactory::CreateCanvas(Engine& engine, const std::string& name, int sortingOrder) {
  EnsureEventSystem(engine);
  auto* c = engine.CreateObject(name)->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

RectTransform& UIFactory::CreateRect(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
  // Without a parent the object goes to the current engine, so one must exist by then; with a
  // parent, the parent's own engine is used.
  Engine& engine = parent ? parent->engine() : Engine::Current();
  RectTransform& rt = EnsureRectTransform(*engine.CreateObject(name, parent));
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return rt;
}

UIImage* UIFactory::CreateImage(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color) {
  auto* img = CreateRect(parent, name, size).sceneObject().AddComponent<UIImage>();
  img->color = color;
  return img;
}

UIImage* UIFactory::CreatePanel(SceneObject* parent, const std::string& name, glm::vec2 size, const UIStyle& style) {
  // The panel is three layers: the root with a transparent image, then the children "Shadow" and
  // "Face". Whatever the caller adds under the root comes after both and so appears on top of the
  // face. The visible colour belongs to "Face"; the returned root image has alpha 0.
  RectTransform& root = CreateRect(parent, name, size);
  // The shadow is a child drawn first, a little below, bleeding past the edges.
  auto* shadow = CreateRect(&root.sceneObject(), "Shadow", {0, 0}).sceneObject().AddComponent<UIImage>();
  RectTransform& srt = shadow->rectTransform();
  srt.Stretch();
  // Growing by 6 on each side and moving down by shadowOffset are folded into one pair of offsets.
  // With the default 14 they are (-6, -20) and (6, -8): the shadow sticks out 20 below the panel
  // and its top edge lies 8 under the panel's top.
  srt.SetOffsetMin({-6, -6 - style.shadowOffset});
  srt.SetOffsetMax({6, 6 - style.shadowOffset});
  // Adding the same 6 to the radius keeps the shadow's corners concentric with the panel's: 62
  // around 56 by default.
  shadow->sprite = ProceduralSprites::RoundedRect(style.panelRadius + 6);
  shadow->type = UIImage::Type::Sliced;
  shadow->color = style.shadowColor;
  // The shadow reaches past the panel, so taking pointers here would catch presses outside the
  // panel's edge.
  shadow->raycastTarget = false;
  // The panel face is a sibling over the shadow, so that the panel's own image stays the face.
  auto* face = root.sceneObject().AddComponent<UIImage>();
  face->color = glm::vec4(0.0f);
  auto* top = CreateRect(&root.sceneObject(), "Face", {0, 0}).sceneObject().AddComponent<UIImage>();
  top->rectTransform().Stretch();
  top->sprite = ProceduralSprites::RoundedRect(style.panelRadius);
  top->type = UIImage::Type::Sliced;
  top->color = style.panelColor;
  top->raycastTarget = false;
  // The root image only takes pointers so that presses on the panel stop there.
  return face;
}

UIText* UIFactory::CreateLabel(SceneObject* parent, const std::string& name, const std::string& text, int fontSize,
                               glm::vec2 size, TextAnchor alignment, bool bold, const UIStyle& style) {
  // The object gets the style's normal text colour; callers that want another one, such as the
  // button and the placeholder, overwrite it after this returns.
  auto* t = CreateRect(parent, name, size).sceneObject().AddComponent<UIText>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = style.textColor;
  t->font = bold ? UIFont::DefaultBold() : UIFont::Default();
  return t;
}

Button* UIFactory::CreateButton(SceneObject* parent, const std::string& name, const std::string& text, glm::vec2 size,
                                glm::vec4 color, const UIStyle& style) {
  // Image and Button share one object, with the label as a child over them. The size given to
  // CreateLabel is replaced by the stretch, so the label follows the button when it is resized
  // later.
  RectTransform& rt = CreateRect(parent, name, size);
  auto* img = rt.sceneObject().AddComponent<UIImage>();
  img->sprite = ProceduralSprites::RoundedRect(style.buttonRadius);
  img->type = UIImage::Type::Sliced;
  img->color = color;
  auto* b = rt.sceneObject().AddComponent<Button>();
  b->targetGraphic = img;
  UIText* label = CreateLabel(&rt.sceneObject(), "Label", text, style.buttonTextSize, size, TextAnchor::MiddleCenter, true, style);
  label->rectTransform().Stretch();
  // Offsets are measured from the anchors, so they are set after the stretch. A 400 x 150 button
  // leaves the label 352 x 134.
  label->rectTransform().SetOffsetMin({24, 8});
  label->rectTransform().SetOffsetMax({-24, -8});
  label->color = style.buttonTextColor;
  // Best fit lets a long caption shrink from the style's size down to 20 instead of running out of
  // the button.
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 20;
  label->resizeTextMaxSize = style.buttonTextSize;
  label->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  return b;
}

Toggle* UIFactory::CreateToggle(SceneObject* parent, const std::string& name, const std::string& caption, glm::vec2 size,
                                const UIStyle& style) {
  // The row is a square box as high as the row, a gap of 24 and the caption. For a size of 400 x
  // 80 the box spans x 0 to 80 and the caption 104 to 400, which is 296 wide. The width has to
  // exceed the height plus 24, or nothing is left for the caption.
  RectTransform& rt = CreateRect(parent, name, size);
  auto* hit = rt.sceneObject().AddComponent<UIImage>();
  hit->color = glm::vec4(0.0f);  // the whole row takes the press
  auto* t = rt.sceneObject().AddComponent<Toggle>();
  const float box = size.y;
  auto* bg = AddFieldBackground(CreateRect(&rt.sceneObject(), "Box", {box, box}).sceneObject(), style);
  // Anchored to the middle of the row's left edge; the pivot stays central, so half the box width
  // brings its left side flush with the row.
  bg->rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  bg->rectTransform().SetAnchoredPosition({box * 0.5f, 0});
  // Box and mark leave pointers to the transparent row image, so a press on them counts the same
  // as one on the caption.
  bg->raycastTarget = false;
  t->targetGraphic = bg;
  auto* mark = CreateRect(&bg->sceneObject(), "Checkmark", {box * 0.8f, box * 0.8f}).sceneObject().AddComponent<UIImage>();
  mark->sprite = ProceduralSprites::CheckMark();
  mark->color = style.primaryColor;
  mark->raycastTarget = false;
  t->graphic = mark;
  UIText* label = CreateLabel(&rt.sceneObject(), "Label", caption, style.bodySize, {size.x - box - 24, size.y},
                              TextAnchor::MiddleLeft, false, style);
  label->rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
  // With the pivot on the left, the position below is where the caption starts, not its centre.
  label->rectTransform().SetPivot({0, 0.5f});
  label->rectTransform().SetAnchoredPosition({box + 24, 0});
  label->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  return t;
}

InputField* UIFactory::CreateInputField(SceneObject* parent, const std::string& name, const std::string& placeholder,
                                        glm::vec2 size, const UIStyle& style) {
  // The background and InputField sit on the root; under it "Text Area" holds the placeholder and
  // the typed text, which share the same stretched rectangle and alignment so that one replaces
  // the other in place.
  RectTransform& rt = CreateRect(parent, name, size);
  AddFieldBackground(rt.sceneObject(), style);
  auto* field = rt.sceneObject().AddComponent<InputField>();
  // Both states get the same white, so moving from hover to press changes no colour.
  field->colors.pressedColor = field->colors.highlightedColor = glm::vec4(1.0f);
  RectTransform& area = CreateRect(&rt.sceneObject(), "Text Area", {0, 0});
  area.Stretch();
  area.SetOffsetMin({32, 10});
  area.SetOffsetMax({-32, -10});
  // Both texts may overflow sideways, so this mask is what keeps a long entry inside the field. A
  // 600 x 100 field gives a clip area of 536 x 80.
  area.sceneObject().AddComponent<RectMask2D>();
  UIText* hint = CreateLabel(&area.sceneObject(), "Placeholder", placeholder, style.bodySize, {0, 0}, TextAnchor::MiddleLeft,
                             false, style);
  hint->rectTransform().Stretch();
  hint->color = style.mutedTextColor;
  hint->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  UIText* text = CreateLabel(&area.sceneObject(), "Text", "", style.bodySize, {0, 0}, TextAnchor::MiddleLeft, false, style);
  text->rectTransform().Stretch();
  text->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  field->textComponent = text;
  field->placeholder = hint;
  field->caretColor = style.textColor;
  return field;
}

Dropdown* UIFactory::CreateDropdown(SceneObject* parent, const std::string& name, const std::vector<std::string>& options,
                                    glm::vec2 size, const UIStyle& style) {
  // The field's height sets the other measures: the height of a list item, the space kept free on
  // the right and the size of the arrow.
  RectTransform& rt = CreateRect(parent, name, size);
  AddFieldBackground(rt.sceneObject(), style);
  auto* dd = rt.sceneObject().AddComponent<Dropdown>();
  dd->options = options;
  dd->textColor = style.textColor;
  dd->fontSize = style.bodySize;
  dd->itemHeight = size.y;
  // The caption starts with the first option, or blank when the list is empty.
  UIText* caption = CreateLabel(&rt.sceneObject(), "Label", options.empty() ? "" : options.front(), style.bodySize, {0, 0},
                                TextAnchor::MiddleLeft, false, style);
  caption->rectTransform().Stretch();
  caption->rectTransform().SetOffsetMin({32, 0});
  // Reserves a square at the right end for the arrow, which is centred in it below. At a height of
  // 100 the caption stops 100 before the edge, and the 40 x 28 arrow has its centre 50 from it.
  caption->rectTransform().SetOffsetMax({-size.y, 0});
  dd->captionText = caption;
  auto* arrow = CreateImage(&rt.sceneObject(), "Arrow", {size.y * 0.4f, size.y * 0.28f}, style.mutedTextColor);
  arrow->sprite = ProceduralSprites::Triangle();
  arrow->raycastTarget = false;
  arrow->rectTransform().SetAnchors({1, 0.5f}, {1, 0.5f});
  arrow->rectTransform().SetAnchoredPosition({-size.y * 0.5f, 0});
  return dd;
}

ScrollRect* UIFactory::CreateScrollView(SceneObject* parent, const std::string& name, glm::vec2 size, bool vertical,
                                        const UIStyle& style) {
  // The nesting is root, masked viewport, content. Callers put their items under scroll->content,
  // where the layout group places them and the fitter sizes the content along the scroll axis.
  RectTransform& rt = CreateRect(parent, name, size);
  AddFieldBackground(rt.sceneObject(), style);
  auto* scroll = rt.sceneObject().AddComponent<ScrollRect>();
  scroll->horizontal = !vertical;
  scroll->vertical = vertical;
  RectTransform& viewport = CreateRect(&rt.sceneObject(), "Viewport", {0, 0});
  viewport.Stretch();
  viewport.SetOffsetMin({12, 12});
  viewport.SetOffsetMax({-12, -12});
  viewport.sceneObject().AddComponent<RectMask2D>();
  RectTransform& content = CreateRect(&viewport.sceneObject(), "Content", {0, 0});
  HorizontalOrVerticalLayoutGroup* group = nullptr;
  auto* fitter = content.sceneObject().AddComponent<ContentSizeFitter>();
  if (vertical) {
    // Anchored across the viewport's top edge with the pivot at the top: the width follows the
    // viewport, and added items extend the content downwards while its top stays put.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    group = content.sceneObject().AddComponent<VerticalLayoutGroup>();
    // Items keep their own heights; the group neither sets nor stretches them along the scroll
    // axis. The other branch does the same for widths.
    group->childForceExpandHeight = false;
    group->childControlHeight = false;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  } else {
    // The row mirrors this on the other axis: full viewport height, fixed at the left edge and
    // growing to the right.
    content.SetAnchors({0, 0}, {0, 1});
    content.SetPivot({0, 0.5f});
    group = content.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    group->childControlWidth = false;
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  }
  // The position is relative to anchors and pivot, so it is zeroed once both are final.
  content.SetAnchoredPosition({0, 0});
  group->spacing = 16;
  group->padding = {8, 8, 8, 8};
  scroll->viewport = &viewport;
  scroll->content = &content;
  return scroll;
}

// With no sprite set the image draws as a flat colour, and the stretch makes it follow the
// parent's size.
UIImage* UIFactory::CreateDim(SceneObject* parent, const std::string& name, const UIStyle& style) {
  auto* dim = CreateRect(parent, name, {0, 0}).sceneObject().AddComponent<UIImage>();
  dim->rectTransform().Stretch();
  dim->color = style.dimColor;
  return dim;
}

}  // namespace platform
