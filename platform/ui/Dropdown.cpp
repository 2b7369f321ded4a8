/*
 * Shows the chosen option in a caption and, on a click, opens a list to choose another. Show
 * builds two objects under the root canvas: a blocker that catches outside clicks and a list with
 * a button for each option. A click on either ends in Hide, an item's after passing its index to
 * Set, which clamps it, refreshes the caption and notifies. The list is built anew at each opening
 * from the options of that moment.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIImage.h"

namespace platform {

void Dropdown::Start() { RefreshShownValue(); }

// The list hangs under the root canvas, not under this control, so it has to be taken down
// explicitly.
void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::Set(int index, bool notify) {
  // -1 becomes 0, and 7 among three options becomes 2. Without options the index is 0 and the
  // caption empty.
  index = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  // The caption is refreshed even so, because the option's text may have changed; listeners hear
  // only of a new index.
  if (index == value_) {
    RefreshShownValue();
    return;
  }
  value_ = index;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  if (UIText* t = captionText.get())
    t->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "";
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (expanded())
    Hide();
  else
    Show();
}

std::vector<SceneObject*> Dropdown::items() const {
  std::vector<SceneObject*> out;
  if (SceneObject* l = list_.get())
    for (auto& c : l->children()) out.push_back(c.get());
  return out;
}

void Dropdown::Show() {
  if (expanded() || options.empty()) return;
  Canvas* canvas = sceneObject().GetComponentInParent<Canvas>();
  if (!canvas) return;
  canvas = canvas->rootCanvas();
  Engine& engine = sceneObject().engine();
  SceneObject* root = &canvas->sceneObject();

  // A full-screen, invisible blocker closes the list on a click outside it.
  SceneObject* blocker = engine.CreateObject("Blocker", root);
  EnsureRectTransform(*blocker).Stretch();
  blocker->AddComponent<UIImage>()->color = glm::vec4(0.0f);
  auto* close = blocker->AddComponent<Button>();
  close->transition = Selectable::Transition::None;
  close->onClick.Subscribe([this] { Hide(); });
  blocker_ = blocker;

  // The list sits under the control, as wide as it, in the canvas's space.
  RectTransform& self = EnsureRectTransform(sceneObject());
  // Going through world space gives the corners in canvas units whatever scales lie between
  // control and canvas.
  auto corners = self.GetWorldCorners();
  glm::mat4 toCanvas = canvas->rectTransform().worldToLocalMatrix();
  glm::vec2 bottomLeft(toCanvas * glm::vec4(corners[0], 1.0f));
  glm::vec2 bottomRight(toCanvas * glm::vec4(corners[3], 1.0f));
  const float width = bottomRight.x - bottomLeft.x;
  const float padding = 8.0f;
  // With three options and an itemHeight of 60 this is 180 + 16 = 196. The last item then starts 8
  // + 120 = 128 below the top and is 56 high, which leaves a gap of 4 between items.
  const float height = itemHeight * static_cast<float>(options.size()) + padding * 2;

  SceneObject* list = engine.CreateObject("DropdownList", root);
  auto& lrt = EnsureRectTransform(*list);
  lrt.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
  lrt.SetPivot({0.0f, 1.0f});
  lrt.SetSizeDelta({width, height});
  // The anchors sit at the canvas's centre, so the position is measured from there; the top-left
  // pivot puts the list's upper edge 6 units below the control.
  lrt.SetAnchoredPosition(bottomLeft - canvas->rectTransform().rect().center() - glm::vec2(0.0f, 6.0f));
  auto* bg = list->AddComponent<UIImage>();
  bg->sprite = listSprite ? listSprite : ProceduralSprites::RoundedRect(24);
  bg->type = UIImage::Type::Sliced;
  bg->color = listColor;
  list_ = list;

  for (size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = engine.CreateObject("Item " + std::to_string(i) + ": " + options[i], list);
    auto& irt = EnsureRectTransform(*item);
    irt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    irt.SetPivot({0.5f, 1.0f});
    irt.SetSizeDelta({-padding * 2, itemHeight - 4});
    irt.SetAnchoredPosition({0.0f, -padding - itemHeight * static_cast<float>(i)});
    auto* img = item->AddComponent<UIImage>();
    img->sprite = ProceduralSprites::RoundedRect(16);
    img->type = UIImage::Type::Sliced;
    img->color = static_cast<int>(i) == value_ ? chosenItemColor : itemColor;
    auto* b = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    // Picking the option already chosen notifies nobody but still closes the list.
    b->onClick.Subscribe([this, index] {
      SetValue(index);
      Hide();
    });
    SceneObject* label = engine.CreateObject("Label", item);
    auto& trt = EnsureRectTransform(*label);
    trt.Stretch();
    trt.SetOffsetMin({24, 0});
    trt.SetOffsetMax({-24, 0});
    auto* t = label->AddComponent<UIText>();
    t->text = options[i];
    t->fontSize = fontSize;
    t->color = textColor;
    t->alignment = TextAnchor::MiddleLeft;
    t->horizontalOverflow = UIText::HorizontalWrap::Overflow;
  }
}

void Dropdown::Hide() {
  // Destroyed at the end of the frame: a click handler of the list itself may be running.
  if (SceneObject* l = list_.get()) SceneObject::Destroy(l);
  if (SceneObject* b = blocker_.get()) SceneObject::Destroy(b);
  // Cleared at once, so that items() is empty although the objects live until the frame ends.
  list_ = nullptr;
  blocker_ = nullptr;
}

}  // namespace platform
