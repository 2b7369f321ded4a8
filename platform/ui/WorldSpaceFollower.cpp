/*
 * Projects a world point to the screen and then into the parent rectangle, and moves this object
 * there. Follow() runs the whole path and hides the object at the first step that fails.
 * SetVisible() keeps the group's values across a hidden spell.
 */
#include "platform/ui/WorldSpaceFollower.h"

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void WorldSpaceFollower::Awake() {
  group_ = GetComponent<CanvasGroup>();
  if (!group_) group_ = sceneObject().AddComponent<CanvasGroup>();
}

// Acts on changes alone, so a second hide cannot save the zero alpha as the shown one. Values
// written to the group while hidden are overwritten on showing.
void WorldSpaceFollower::SetVisible(bool visible) {
  if (visible == visible_ || !group_) {
    visible_ = visible;
    return;
  }
  visible_ = visible;
  if (!visible) {
    shownAlpha_ = group_->alpha;
    shownBlocksRaycasts_ = group_->blocksRaycasts;
    group_->alpha = 0.0f;
    group_->blocksRaycasts = false;
  } else {
    group_->alpha = shownAlpha_;
    group_->blocksRaycasts = shownBlocksRaycasts_;
  }
}

void WorldSpaceFollower::Follow() {
  SceneObject* followed = target.get();
  Camera* camera = worldCamera ? worldCamera.get() : Camera::main();
  SceneObject* parent = sceneObject().parent();
  auto* parentRect = parent ? dynamic_cast<RectTransform*>(&parent->transform()) : nullptr;
  if (!followed || !camera || !parentRect) {
    SetVisible(false);
    return;
  }
  const glm::vec3 screen = camera->WorldToScreenPoint(followed->transform().position() + worldOffset);
  // The view depth: zero or less is at or behind the camera, where the projection mirrors.
  if (!(screen.z > 0.0f)) {
    SetVisible(false);
    return;
  }
  Canvas* canvas = GetComponent<Canvas>() ? nullptr : sceneObject().GetComponentInParent<Canvas>();
  const Camera* uiCamera = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*parentRect, glm::vec2(screen), uiCamera, local)) {
    SetVisible(false);
    return;
  }
  Transform& t = transform();
  // Keeps the object's own local depth.
  t.localPosition = glm::vec3(local, t.localPosition.z);
  SetVisible(true);
}

}  // namespace platform
