/*
 * Turns masks into clip rectangles in canvas space: one method boxes a mask's four world corners,
 * the other walks up the parents and intersects those boxes.
 */
#include "platform/ui/RectMask2D.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace platform {

void RectMask2D::Awake() { EnsureRectTransform(sceneObject()); }

Rect RectMask2D::RectInCanvas(const Canvas& canvas) const {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return {};
  auto corners = rt->GetWorldCorners();
  glm::mat4 toCanvas = canvas.rectTransform().worldToLocalMatrix();
  // Inverted extremes, so that the first corner replaces both.
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (auto& c : corners) {
    glm::vec2 p(toCanvas * glm::vec4(c, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect::MinMax(lo, hi);
}

std::optional<Rect> RectMask2D::ClipRectInCanvas(const SceneObject& object, const Canvas& canvas, bool includeSelf) {
  std::optional<Rect> clip;
  for (const SceneObject* o = includeSelf ? &object : object.parent(); o; o = o->parent()) {
    if (auto* m = o->GetComponent<RectMask2D>(); m && m->enabled()) {
      Rect r = m->RectInCanvas(canvas);
      clip = clip ? clip->Intersect(r) : r;
    }
    // The canvas's own object is tested before the walk stops, so an enabled mask on it clips too.
    if (o == &canvas.sceneObject()) break;
  }
  return clip;
}

}  // namespace platform
