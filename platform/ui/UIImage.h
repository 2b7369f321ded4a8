#pragma once
#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Sprite.h"

namespace platform {

/// A UI image: a solid colour (no sprite), a sprite stretched over the rectangle, a nine-sliced
/// sprite, or a partly filled one. Its colour tints the sprite and carries the alpha.
class UIImage : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  using FillOrigin = int;

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = 0;
  /// The filled fraction, 0..1 (values outside are clamped).
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  /// Sprite pixels per canvas unit for nine-slice borders and the preferred size.
  float pixelsPerUnitMultiplier = 1.0f;

  [[nodiscard]] std::shared_ptr<Texture> mainTexture() const override;
  void PopulateMesh(VertexHelper& vh) override;
  /// Sizes the rectangle to the sprite's size.
  void SetNativeSize();

  float LayoutPreferred(int axis) override;
  void HashUiState(UiStateHash& hash) const override;
  [[nodiscard]] bool meshStateHashed() const override { return true; }

 private:
  void AddSimple(VertexHelper& vh, const Rect& r);
  void AddSliced(VertexHelper& vh, const Rect& r);
  void AddFilled(VertexHelper& vh, const Rect& r);
  [[nodiscard]] glm::vec2 UVAt(const Rect& r, glm::vec2 p) const;
};

}  // namespace platform
