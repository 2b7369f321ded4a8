/*
 * Resets a rectangle so that it covers its parent, either once in Awake or again in each Update.
 */
#include "CorvaneTools/ui/FillParentRect.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace CorvaneTools::ui {

void FillParentRect::Fill(platform::RectTransform& rt) {
  rt.SetPivot(glm::vec2(0.5f));
  rt.localRotation = glm::quat(1, 0, 0, 0);
  rt.localScale = glm::vec3(1.0f);
  rt.Stretch();
}

void FillParentRect::Awake() {
  platform::RectTransform& rt = platform::EnsureRectTransform(sceneObject());
  rect = &rt;
  Fill(rt);
}

// Awake is inherited and sets `rect`; reapplying Fill undoes changes made to the rectangle since
// the last frame.
void FillParentRectAlways::Update() {
  if (platform::RectTransform* rt = rect.get()) Fill(*rt);
}

}  // namespace CorvaneTools::ui
