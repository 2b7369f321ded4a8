/*
 * Creates images and labels through UIFactory, then sets on the returned component what the
 * factory call leaves open, such as sprite, slicing and position. ShadowedLabel stacks two Label
 * calls inside one holder rectangle and puts a ShadowOfText on that holder. From then on a caller
 * changes only the front label, and the component carries the text over to the shadow.
 */
#include "game/ui/GameUiKit.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace Keelhart::gameui {

using platform::RectTransform;
using platform::SceneObject;
using platform::UIFactory;
using platform::UIImage;
using platform::UIText;

UIImage* Shape(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color,
               std::shared_ptr<platform::Sprite> sprite, glm::vec2 position) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->sprite = std::move(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  img->rectTransform().SetAnchoredPosition(position);
  return img;
}

UIImage* Rounded(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color, int radius,
                 glm::vec2 position) {
  UIImage* img = UIFactory::CreateImage(parent, name, size, color);
  img->sprite = platform::ProceduralSprites::RoundedRect(radius);
  // Slicing stretches the middle of the sprite and leaves its corners alone, so one radius suits
  // plates of different sizes.
  img->type = UIImage::Type::Sliced;
  img->raycastTarget = false;
  img->rectTransform().SetAnchoredPosition(position);
  return img;
}

UIText* Label(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
              glm::vec4 color, glm::vec2 position) {
  UIText* t = UIFactory::CreateLabel(parent, name, text, size, box, platform::TextAnchor::MiddleCenter, true);
  t->color = color;
  t->raycastTarget = false;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = size;
  // Integer division: a size of 40 may shrink to 13.
  t->resizeTextMinSize = size / 3;
  t->rectTransform().SetAnchoredPosition(position);
  return t;
}

void ShadowOfText::LateUpdate() {
  // The comparison avoids writing the shadow's text on frames when nothing changed.
  if (front && shadow && shadow->text != front->text) shadow->text = front->text;
}

UIText* ShadowedLabel(SceneObject* parent, const std::string& name, const std::string& text, int size, glm::vec2 box,
                      float drop, glm::vec2 position) {
  RectTransform& holder = UIFactory::CreateRect(parent, name, box, position);
  // Created before the front label, so it is the earlier child; a drop of 4 places it at y = -4.
  UIText* shadow = Label(&holder.sceneObject(), "Shadow", text, size, box, kTextShadow, {0, -drop});
  UIText* front = Label(&holder.sceneObject(), "Text", text, size, box, kWhite);
  auto* follow = holder.sceneObject().AddComponent<ShadowOfText>();
  follow->front = front;
  follow->shadow = shadow;
  return front;
}

}  // namespace Keelhart::gameui
