/*
 * Turns an image's settings into coloured, textured triangles. PopulateMesh takes the rectangle,
 * narrows it if the aspect is to be kept, and passes it to the simple, sliced or filled builder;
 * these map points to texture coordinates through the sprite, or to the atlas's white texel when
 * there is none. HashUiState covers the inputs of that mesh, so a new field that affects drawing
 * has to be added there too.
 */
#include "platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

std::shared_ptr<Texture> UIImage::mainTexture() const {
  // Images without a sprite or texture of their own fall back to the shared atlas.
  return sprite && sprite->texture ? sprite->texture : UIAtlas::Instance().texture();
}

glm::vec2 UIImage::UVAt(const Rect& r, glm::vec2 p) const {
  if (!sprite) return UIAtlas::Instance().whiteUV();
  // The point becomes a fraction of r; the tiny minimum avoids a division by zero for an empty
  // rectangle.
  glm::vec2 f((p.x - r.x) / std::max(r.width, 1e-6f), (p.y - r.y) / std::max(r.height, 1e-6f));
  return sprite->UV(f);
}

void UIImage::PopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform().rect();
  // Sliced images are left out because their borders already keep the corners in shape. A 100 x 50
  // sprite in a 200 x 200 rectangle has aspect 2 against 1, so the height drops to 100, and a
  // pivot of 0.5 moves it up by 50 to stay centred.
  if (sprite && preserveAspect && type != Type::Sliced && sprite->size().x > 0 && sprite->size().y > 0) {
    const float spriteAspect = sprite->size().x / sprite->size().y;
    const float rectAspect = r.width / std::max(r.height, 1e-6f);
    const glm::vec2 pivot = rectTransform().pivot();
    if (spriteAspect > rectAspect) {
      const float h = r.width / spriteAspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      const float w = r.height * spriteAspect;
      // The pivot shares out the spare width: 0 keeps the left edge, 1 the right.
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  switch (type) {
    case Type::Simple: AddSimple(vh, r); break;
    case Type::Sliced: AddSliced(vh, r); break;
    case Type::Filled: AddFilled(vh, r); break;
  }
}

void UIImage::AddSimple(VertexHelper& vh, const Rect& r) {
  vh.AddRect(r, UVAt(r, r.min()), UVAt(r, r.max()), color);
}

void UIImage::AddSliced(VertexHelper& vh, const Rect& r) {
  if (!sprite || sprite->border == glm::vec4(0.0f) || sprite->size().x <= 0 || sprite->size().y <= 0) {
    AddSimple(vh, r);
    return;
  }
  const glm::vec2 spriteSize = sprite->size();
  const glm::vec4 b = sprite->border;  // left, bottom, right, top in pixels
  // Zero or a negative multiplier counts as 1. A larger one makes corners smaller: a 48 pixel
  // border at 2 takes 24 units.
  const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
  glm::vec4 units = b / ppu;
  // A rectangle smaller than its borders shrinks them evenly, as a rounded panel should.
  const float sx = units.x + units.z > r.width ? r.width / (units.x + units.z) : 1.0f;
  const float sy = units.y + units.w > r.height ? r.height / (units.y + units.w) : 1.0f;
  // Opposite borders share one factor. Two borders of 40 on a width of 60 give 0.75, so each
  // becomes 30 and the middle column vanishes.
  units.x *= sx;
  units.z *= sx;
  units.y *= sy;
  units.w *= sy;
  const float xs[4] = {r.x, r.x + units.x, r.x + r.width - units.z, r.x + r.width};
  const float ys[4] = {r.y, r.y + units.y, r.y + r.height - units.w, r.y + r.height};
  // Texture cuts use the unscaled pixel borders, so a shrunken corner shows its whole picture
  // squeezed, not cropped.
  const float us[4] = {0.0f, b.x / spriteSize.x, 1.0f - b.z / spriteSize.x, 1.0f};
  const float vs[4] = {0.0f, b.y / spriteSize.y, 1.0f - b.w / spriteSize.y, 1.0f};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Strips without area, such as a missing border or a fully squeezed middle, add no quad.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      vh.AddRect(Rect::MinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}), sprite->UV({us[i], vs[j]}),
                 sprite->UV({us[i + 1], vs[j + 1]}), color);
    }
  }
}

void UIImage::AddFilled(VertexHelper& vh, const Rect& r) {
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Rect f = r;
    if (fillMethod == FillMethod::Horizontal) {
      f.width = r.width * amount;
      // Origin 1 fills from the right, or from the top in the vertical case; other values fill
      // from the left or bottom.
      if (fillOrigin == 1) f.x = r.x + r.width - f.width;
    } else {
      f.height = r.height * amount;
      if (fillOrigin == 1) f.y = r.y + r.height - f.height;
    }
    // Coordinates are taken relative to the full rectangle r, so filling uncovers the picture
    // instead of stretching it.
    vh.AddRect(f, UVAt(r, f.min()), UVAt(r, f.max()), color);
    return;
  }
  // Radial: a fan from the centre to the rectangle's outline, cut at the filled angle. Angles are
  // taken on the unit square so that a wide rectangle still fills evenly per corner.
  const float startByOrigin[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  // Origins 0 to 3 start at the bottom, right, top and left; the clamp keeps the index inside the
  // table.
  const float start = startByOrigin[std::clamp(fillOrigin, 0, 3)];
  // The sign carries the direction, and the early return above keeps it from being zero, so
  // dividing by it is fine.
  const float sweep = 360.0f * amount * (fillClockwise ? -1.0f : 1.0f);
  std::vector<float> angles = {start};
  // Corners passed on the way become fan points, or the outline would cut straight across them.
  // They are tried over several turns because the sweep may leave the 0 to 360 range: a clockwise
  // half from -90 ends at -270 and picks up -135 and -225.
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    for (float c = corner - 720.0f; c <= corner + 720.0f; c += 360.0f) {
      const float rel = (c - start) / sweep;
      if (rel > 0 && rel < 1) angles.push_back(c);
    }
  }
  angles.push_back(start + sweep);
  // Sorting by the fraction of the sweep gives the order of travel in both directions.
  std::sort(angles.begin(), angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  auto outline = [&](float degrees) {
    glm::vec2 d(std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)));
    // Dividing by the larger component pushes the point from the circle to the square: 45 degrees
    // becomes (1, 1), a corner. That component is at least about 0.7, so it cannot be zero.
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    d /= m;  // on the square's edge
    return glm::vec2(r.x + (d.x * 0.5f + 0.5f) * r.width, r.y + (d.y * 0.5f + 0.5f) * r.height);
  };
  const glm::vec2 c = r.center();
  const UIVertex centre{{c, 0.0f}, color, UVAt(r, c)};
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    glm::vec2 a = outline(angles[i]), b = outline(angles[i + 1]);
    // Keep the front face whichever way the fill turns.
    if (sweep < 0)
      vh.AddTriangle(centre, {{a, 0.0f}, color, UVAt(r, a)}, {{b, 0.0f}, color, UVAt(r, b)});
    else
      vh.AddTriangle(centre, {{b, 0.0f}, color, UVAt(r, b)}, {{a, 0.0f}, color, UVAt(r, a)});
  }
}

void UIImage::HashUiState(UiStateHash& hash) const {
  Graphic::HashUiState(hash);
  hash.Add(sprite.get());
  if (sprite) {
    // Sprites are shared and their fields public: what the mesh reads of them counts too.
    hash.Add(sprite->texture.get());
    hash.Add(sprite->textureRect);
    hash.Add(sprite->border);
    if (sprite->texture) {
      // The region is in pixels, so a texture that changes size, as the atlas does when it grows,
      // alters the coordinates even though the region stays the same.
      hash.Add(sprite->texture->width());
      hash.Add(sprite->texture->height());
    }
  }
  hash.Add(type);
  hash.Add(preserveAspect);
  hash.Add(fillMethod);
  hash.Add(fillOrigin);
  hash.Add(fillAmount);
  hash.Add(fillClockwise);
  hash.Add(pixelsPerUnitMultiplier);
}

void UIImage::SetNativeSize() {
  if (!sprite) return;
  const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
  RectTransform& rt = rectTransform();
  // Bringing both anchors together makes the size delta the actual size, independent of the
  // parent.
  rt.SetAnchors(rt.anchorMin(), rt.anchorMin());
  rt.SetSizeDelta(sprite->size() / ppu);
}

float UIImage::LayoutPreferred(int axis) {
  if (!sprite) return 0.0f;
  const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
  // Axis 0 is the width and 1 the height, in the same units that SetNativeSize uses.
  return sprite->size()[axis] / ppu;
}

}  // namespace platform
