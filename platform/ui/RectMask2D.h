#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Canvas;

/// Clips everything below it to its rectangle: drawing is cut at the edges and pointers outside it
/// do not reach the children. Nested masks clip to their overlap.
class RectMask2D : public Component {
 public:
  /// The clipping rectangle of an object in its canvas's space (the overlap of every enabled mask
  /// above it, excluding masks on the object itself when `includeSelf` is false); none when no
  /// mask applies.
  [[nodiscard]] static std::optional<Rect> ClipRectInCanvas(const SceneObject& object, const Canvas& canvas,
                                                            bool includeSelf = true);
  /// This mask's rectangle in the canvas's space (the box around it when rotated).
  [[nodiscard]] Rect RectInCanvas(const Canvas& canvas) const;

  void Awake() override;
};

}  // namespace platform
