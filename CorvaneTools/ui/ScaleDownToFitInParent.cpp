/*
 * Each frame computes the largest uniform scale, up to 1, that keeps the rectangle inside its
 * parent, and overwrites the local scale with it.
 */
#include "CorvaneTools/ui/ScaleDownToFitInParent.h"

#include <algorithm>

namespace CorvaneTools::ui {

float ScaleDownToFitInParent::FitScale() const {
  auto* rt = dynamic_cast<platform::RectTransform*>(&transform());
  platform::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!rt || !parent) return 1.0f;
  const glm::vec2 half = rt->rect().size() * 0.5f, parentHalf = parent->rect().size() * 0.5f;
  const glm::vec2 p = rt->anchoredPosition();
  float s = 1.0f;
  auto fit = [&](float room, float need) {
    if (need > 0) s = std::min(s, room / need);
  };
  // Compares the room from the anchored position to each parent edge with half the own size, which
  // presumes a centred anchor and pivot. In a parent 100 high, an object 80 high at y 20 has 30
  // above it and needs 40, so the scale is 0.75.
  fit(parentHalf.y + p.y, half.y);
  fit(parentHalf.y - p.y, half.y);
  fit(parentHalf.x + p.x, half.x);
  fit(parentHalf.x - p.x, half.x);
  return s;
}

void ScaleDownToFitInParent::Update() { transform().localScale = glm::vec3(FitScale()); }

}  // namespace CorvaneTools::ui
