/*
 * Copies one of two reference rectangles onto its own, on waking and every frame, so a rotated
 * screen is picked up on the next update.
 */
#include "CorvaneTools/ui/OrientationFromRect.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"

namespace CorvaneTools::ui {

void OrientationFromRect::Apply() {
  platform::RectTransform& own = platform::EnsureRectTransform(sceneObject());
  _curr = &own;
  // A square screen counts as horizontal.
  const bool tall = platform::Screen::height() > platform::Screen::width();
  platform::RectTransform* from = tall ? vertical.get() : horizontal.get();
  // With no reference for this orientation, the current rectangle stays as it is.
  if (!from) return;
  own.localPosition = from->localPosition;
  own.SetAnchors(from->anchorMin(), from->anchorMax());
  own.SetAnchoredPosition(from->anchoredPosition());
  own.SetSizeDelta(from->sizeDelta());
}

}  // namespace CorvaneTools::ui
