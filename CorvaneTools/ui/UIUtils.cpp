/*
 * Looks up the canvas and camera that a transform is drawn with, and gives graphics and canvas
 * groups the same pair of calls for reading and writing alpha.
 */
#include "CorvaneTools/ui/UIUtils.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace CorvaneTools::ui {

platform::Canvas* UIUtils::GetRootCanvas(platform::Transform& tr) {
  platform::Canvas* c = tr.sceneObject().GetComponentInParent<platform::Canvas>();
  return c ? c->rootCanvas() : nullptr;
}

platform::Camera* UIUtils::GetUICamera(platform::Transform& tr) {
  platform::Canvas* c = GetRootCanvas(tr);
  // A missing canvas and a canvas without its own camera both fall through to the main camera.
  if (c && c->worldCamera) return c->worldCamera.get();
  return platform::Camera::main();
}

float UIUtils::GetAlpha(const platform::Graphic& item) { return item.color.a; }
// Only the alpha component is written, so the tint is kept.
void UIUtils::SetAlpha(platform::Graphic& item, float alpha) { item.color.a = alpha; }
float UIUtils::GetAlpha(const platform::CanvasGroup& item) { return item.alpha; }
void UIUtils::SetAlpha(platform::CanvasGroup& item, float alpha) { item.alpha = alpha; }

}  // namespace CorvaneTools::ui
