/*
 * Turns a pressable button into a screen point, or nothing if it cannot be pressed.
 */
#include "game/ui/TapPoint.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Keelhart {

std::optional<glm::vec2> TapPoint(const platform::Button* button) {
  if (!button || !button->sceneObject().activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
  const auto* rt = dynamic_cast<const platform::RectTransform*>(&button->transform());
  if (!rt) return std::nullopt;
  // Corners 0 and 2 are opposite: (100, 40) and (300, 100) give (200, 70).
  const auto corners = rt->GetWorldCorners();
  return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

}  // namespace Keelhart
