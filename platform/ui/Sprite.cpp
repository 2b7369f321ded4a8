/*
 * Draws UI shapes from signed-distance functions and packs them, along with text glyphs, into one
 * shared coverage texture. A shape request goes through the name-keyed cache; on a miss the shape
 * is rasterized, and white shapes get an atlas region while coloured ones get their own texture.
 * The atlas keeps each sprite's draw function instead of its pixels and replays them when the
 * texture asks for its kept rows. Sprites fill the upper rows and glyphs the rows below, each
 * through its own row packer. Glyph space is recycled, so holders of glyph regions must compare
 * the glyph generation before reusing them, while sprite regions stay put.
 */
#include "platform/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/GpuHandles.h"

namespace platform {
namespace {

// Empty texels on each side of a region. The packer reserves them and WriteGlyph clears them, so
// both must use the same value; two neighbours end up four texels apart.
constexpr int kPadding = 2;

// Shapes are signed distances in pixels (negative inside) over a square canvas of `size` pixels
// centred at the origin; coverage is the distance through a one-pixel ramp.
struct Shape {
  std::function<float(glm::vec2)> distance;
  // May be empty, which Draw takes as opaque white. For an atlas sprite only the alpha of the
  // result is used.
  std::function<glm::vec4(glm::vec2, float)> color;  // colour at a point (and its distance)
};

// A distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0, so an edge through a pixel's centre
// covers half of it.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Projects p onto the line and clamps to the segment, which gives strokes round ends once a radius
// is subtracted. The end points must differ, since their squared distance is the divisor.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

// The size comes from the nearest edge and the sign from an even-odd crossing count, so the
// winding of the points does not matter. j trails i and starts at the last point, which closes the
// outline.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    d = std::min(d, SegmentDistance(p, poly[j], poly[i]));
    // The edge must straddle p's height before the crossing is computed; this also rules out
    // horizontal edges, whose height difference would be a zero divisor.
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// `half` includes the rounded corners. With half 10 and r 4, the point (10, 0) gives q = (4, -6),
// so 4 + 0 - 4 = 0: exactly on the edge.
float RoundedBoxDistance(glm::vec2 p, glm::vec2 half, float r) {
  glm::vec2 q = glm::abs(p) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Ten points, 36 degrees apart and counterclockwise from the top, alternate between the two radii.
std::vector<glm::vec2> StarPolygon(float outer, float inner) {
  std::vector<glm::vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = glm::radians(90.0f + 36.0f * static_cast<float>(i));
    float r = i % 2 == 0 ? outer : inner;
    pts.emplace_back(std::cos(a) * r, std::sin(a) * r);
  }
  return pts;
}

const glm::vec4 kWhite(1.0f);

std::vector<uint8_t> Draw(int w, int h, const Shape& shape, bool coloured);

// White shapes go into the UI atlas as coverage alone; a shape with colours of its own (`coloured`)
// gets a small texture of its own instead.
std::shared_ptr<Sprite> Rasterize(const std::string& name, int w, int h, const Shape& shape, glm::vec4 border = glm::vec4(0.0f),
                                  bool coloured = false) {
  std::shared_ptr<Sprite> s;
  if (coloured) {
    auto texture = std::make_shared<Texture>(w, h);
    texture->name = name;
    texture->EditPixels() = Draw(w, h, shape, true);
    s = Sprite::FromTexture(std::move(texture), name);
  } else {
    UIAtlas& atlas = UIAtlas::Instance();
    s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = atlas.texture();
    const std::optional<Rect> region = atlas.AllocateSprite(w, h);
    if (!region) {
      Log::Error("UI atlas has no room for sprite " + name + "; drawing it as a solid square");
      const glm::vec2 white = atlas.whiteUV();
      s->textureRect = {white.x * static_cast<float>(atlas.texture()->width()),
                        (1.0f - white.y) * static_cast<float>(atlas.texture()->height()), 0.0f, 0.0f};
      return s;
    }
    // The shape, not its pixels, is kept: the atlas draws it again when it needs the pixels.
    atlas.WriteSprite(*region, [w, h, shape] { return Draw(w, h, shape, false); });
    // The region excludes the padding and is in pixels, so it stays valid when the texture grows:
    // UV divides by the current height.
    s->textureRect = *region;
  }
  s->border = border;
  return s;
}

// Returns rows from the top, four bytes a pixel when coloured and otherwise one byte of alpha.
// Coverage averages four samples, but the colour is taken once, at the pixel's centre.
std::vector<uint8_t> Draw(int w, int h, const Shape& shape, bool coloured) {
  const size_t bpp = coloured ? 4 : 1;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * bpp);
  // Four samples a pixel smooth the edges of thin strokes beyond what the distance ramp gives.
  static const glm::vec2 kSamples[4] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Row 0 is the top of the sprite: y up in shape space.
      glm::vec2 p(static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f,
                  static_cast<float>(h) * 0.5f - static_cast<float>(y) - 0.5f);
      float a = 0;
      for (auto s : kSamples) a += Coverage(shape.distance(p + s) * 1.0f) * 0.25f;
      glm::vec4 c = shape.color ? shape.color(p, shape.distance(p)) : kWhite;
      size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * bpp;
      if (coloured) {
        px[i + 0] = byte(c.r);
        px[i + 1] = byte(c.g);
        px[i + 2] = byte(c.b);
        px[i + 3] = byte(a * c.a);
      } else {
        px[i] = byte(a * c.a);
      }
    }
  }
  return px;
}

}  // namespace

// Flips twice: fractions and texture coordinates run upwards, rows downwards. For a region at row
// 256, 128 high, in a texture 1024 high, f.y = 0 lands on row 384 and gives 0.625, while f.y = 1
// gives 0.75.
glm::vec2 Sprite::UV(glm::vec2 f) const {
  const float tw = texture ? static_cast<float>(texture->width()) : 1.0f;
  const float th = texture ? static_cast<float>(texture->height()) : 1.0f;
  // Rows are stored from the top; texture coordinates run from the bottom up.
  return {(textureRect.x + f.x * textureRect.width) / tw, 1.0f - (textureRect.y + (1.0f - f.y) * textureRect.height) / th};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  // The size is read before the pointer is moved away on the next statement. A null texture leaves
  // the rectangle at its default.
  if (texture) s->textureRect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  s->texture = std::move(texture);
  return s;
}

// Fills rows from left to right; a row is as high as its tallest entry, and space is never handed
// back singly. A 128 x 128 sprite takes 132 x 132, so seven fit across 1024 pixels and an eighth
// opens a new row.
std::optional<Rect> UIAtlas::Packer::Allocate(int w, int h, int atlasWidth) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const int pw = w + kPadding * 2, ph = h + kPadding * 2;
  // Refuses what could not fit even an empty packer, before any position changes.
  if (pw > atlasWidth || ph > bottom - top) return std::nullopt;
  if (y == 0 && rowHeight == 0) y = top;
  // The rest of the old row is given up. The new position stays even if the check below fails, so
  // a retry with a larger `bottom` continues from there.
  if (x + pw > atlasWidth) {
    y += rowHeight;
    x = 0;
    rowHeight = 0;
  }
  if (y + ph > bottom) return std::nullopt;
  Rect r{static_cast<float>(x + kPadding), static_cast<float>(y + kPadding), static_cast<float>(w), static_cast<float>(h)};
  x += pw;
  rowHeight = std::max(rowHeight, ph);
  return r;
}

UIAtlas::UIAtlas() : texture_(std::make_shared<Texture>(kWidth, kInitialHeight, TextureFormat::R8, kSpriteRows)) {
  texture_->name = "UIAtlas";
  sprites_.top = 0;
  sprites_.bottom = kSpriteRows;
  glyphs_.top = glyphs_.y = kSpriteRows;
  glyphs_.bottom = kInitialHeight;
  // Dereferenced unchecked because the packer is still empty and 8 x 8 padded pixels fit. The
  // result is the region at (2, 2).
  white_ = *sprites_.Allocate(4, 4, kWidth);
  // The sprites are drawn again for each whole upload rather than kept beside their GL copy. The
  // atlas outlives every upload of its texture.
  texture_->DrawKeptRowsWith([this] { return DrawSpriteRows(); });
  // Goes through WriteSprite so that the white block is on the redraw list like any sprite;
  // otherwise solid-colour images would lose their texel at the next whole upload.
  WriteSprite(white_, [] { return std::vector<uint8_t>(16, 255); });
  glyphContext_ = gpu::LiveContext();
}

// Starts from zeroed rows and replays the stored draw functions, so gaps and padding come out
// transparent.
std::vector<uint8_t> UIAtlas::DrawSpriteRows() const {
  const int rows = texture_->residentRows();
  std::vector<uint8_t> px(static_cast<size_t>(kWidth) * static_cast<size_t>(rows), 0);
  for (const Drawn& d : drawn_) {
    const int x = static_cast<int>(d.region.x), y = static_cast<int>(d.region.y);
    const int w = static_cast<int>(d.region.width), h = static_cast<int>(d.region.height);
    const std::vector<uint8_t> alpha = d.draw();
    // Skips an entry whose data is too short or whose region leaves the buffer, which keeps the
    // copy below within both arrays.
    if (alpha.size() < static_cast<size_t>(w) * static_cast<size_t>(h) || x < 0 || y < 0 || x + w > kWidth || y + h > rows) continue;
    for (int r = 0; r < h; ++r)
      std::memcpy(&px[static_cast<size_t>(y + r) * kWidth + static_cast<size_t>(x)], &alpha[static_cast<size_t>(r) * static_cast<size_t>(w)],
                  static_cast<size_t>(w));
  }
  return px;
}

UIAtlas& UIAtlas::Instance() {
  static UIAtlas atlas;
  return atlas;
}

// Aims at the middle of the 4 x 4 block, so that filtering meets white texels only. The result
// depends on the texture's height: v is 1 - 4/1024 at first and 1 - 4/2048 once grown, so it must
// be asked for again after a growth.
glm::vec2 UIAtlas::whiteUV() const {
  return {(white_.x + 2.0f) / static_cast<float>(texture_->width()), 1.0f - (white_.y + 2.0f) / static_cast<float>(texture_->height())};
}

// Ends because each growth adds rows until half the largest height is reached, and then
// GrowSprites returns false.
std::optional<Rect> UIAtlas::AllocateSprite(int w, int h) {
  while (true) {
    if (auto r = sprites_.Allocate(w, h, kWidth)) return r;
    if (!GrowSprites()) return std::nullopt;
  }
}

// Moves the border between sprites and glyphs down by one step, up to row 1024. Both branches end
// in ClearGlyphs, which is needed because the glyph packer must leave the rows just handed to
// sprites. From a height of 1024, borders at 640 and 768 leave 384 and 256 glyph rows and only
// clear; 896 would leave 128, so the texture grows.
bool UIAtlas::GrowSprites() {
  const int rows = std::min(sprites_.bottom + kSpriteRowsStep, kMaxHeight / 2);
  if (rows <= sprites_.bottom) return false;
  texture_->KeepRowsOnCpu(rows, {0, 0, 0, 0});  // the sprites are drawn again and all of it goes up
  sprites_.bottom = glyphs_.top = rows;
  // Glyph space must stay worth having: a texture still at its first height grows.
  if (glyphs_.bottom - glyphs_.top < kSpriteRowsStep * 2 && texture_->height() < kMaxHeight)
    Grow();
  else
    ClearGlyphs();
  return true;
}

std::optional<Rect> UIAtlas::AllocateGlyph(int w, int h) {
  (void)glyphGeneration();  // glyphs of another context are forgotten before new ones are placed
  if (auto r = glyphs_.Allocate(w, h, kWidth)) return r;
  if (texture_->height() < kMaxHeight)
    Grow();
  else
    ClearGlyphs();
  // The glyph area is empty by now, so this fails only for a size that cannot fit it at all or is
  // not positive. Glyph regions given out before this point are void, as the raised generation
  // tells.
  return glyphs_.Allocate(w, h, kWidth);
}

void UIAtlas::Grow() {
  // The sprites are drawn again into the taller texture; the glyph rows start over.
  texture_->Resize(kWidth, kMaxHeight);
  // The width and the sprite rows do not change, so sprite regions keep their places and the added
  // rows all go to glyphs.
  glyphs_.bottom = kMaxHeight;
  ClearGlyphs();
}

void UIAtlas::WriteSprite(const Rect& region, std::function<std::vector<uint8_t>()> draw) {
  const int w = static_cast<int>(region.width), h = static_cast<int>(region.height);
  if (!draw) return;
  const std::vector<uint8_t> alpha = draw();
  // Short data is rejected before the sprite is listed, so neither the list nor the texture sees
  // it. The function is kept for the atlas's lifetime and must own what it uses.
  if (alpha.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return;
  // Known before the write: a whole upload draws the rows from this list.
  drawn_.push_back({region, std::move(draw)});
  texture_->WriteRegion(static_cast<int>(region.x), static_cast<int>(region.y), w, h, alpha.data());
}

void UIAtlas::WriteGlyph(const Rect& region, const uint8_t* coverage, int pitch) {
  const int w = static_cast<int>(region.width), h = static_cast<int>(region.height);
  const int pw = w + kPadding * 2, ph = h + kPadding * 2;
  // Zero-filled, padding included, so one write also erases whatever an earlier glyph left there.
  // A 10 x 12 glyph makes a 14 x 16 block with its first byte at 2 * 14 + 2 = 30. The region must
  // come from AllocateGlyph, which leaves room for the padding.
  std::vector<uint8_t> block(static_cast<size_t>(pw) * static_cast<size_t>(ph));
  for (int y = 0; y < h; ++y)
    std::memcpy(&block[static_cast<size_t>(y + kPadding) * static_cast<size_t>(pw) + kPadding], coverage + static_cast<ptrdiff_t>(y) * pitch,
                static_cast<size_t>(w));
  texture_->WriteRegion(static_cast<int>(region.x) - kPadding, static_cast<int>(region.y) - kPadding, pw, ph, block.data());
}

void UIAtlas::ClearGlyphs() {
  // Nothing to wipe: each glyph written later clears its own padded region.
  glyphs_.x = 0;
  glyphs_.y = glyphs_.top;
  glyphs_.rowHeight = 0;
  // Recorded here so that glyphGeneration does not clear again for the same context.
  glyphContext_ = gpu::LiveContext();
  ++glyphGeneration_;
}

// Not a plain getter: a changed context clears the glyphs first, so the returned number already
// differs from the one a caller has stored.
uint64_t UIAtlas::glyphGeneration() {
  if (gpu::LiveContext() != glyphContext_) ClearGlyphs();
  return glyphGeneration_;
}

std::map<std::string, std::shared_ptr<Sprite>>& ProceduralSprites::Cache() {
  static std::map<std::string, std::shared_ptr<Sprite>> cache;
  return cache;
}

namespace {
// Runs `make` only on a miss and then shares the one sprite among callers, so changing a returned
// sprite changes it for all of them.
template <class F>
std::shared_ptr<Sprite> Cached(std::map<std::string, std::shared_ptr<Sprite>>& cache, const std::string& key, F make) {
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto s = make();
  cache[key] = s;
  return s;
}
}  // namespace

std::shared_ptr<Sprite> ProceduralSprites::RoundedRect(int radius) {
  // Clamped before the key is built, so radii of 0 and 1 share one sprite.
  radius = std::clamp(radius, 1, 128);
  return Cached(Cache(), "RoundedRect" + std::to_string(radius), [&] {
    // Radius 48 gives a canvas of 100, a box reaching 49 from the centre and borders of 49. That
    // leaves a clear pixel around the box and two middle pixels for nine-slicing to stretch.
    const int size = radius * 2 + 4;
    const float half = static_cast<float>(size) * 0.5f - 1.0f, r = static_cast<float>(radius);
    Shape s{[=](glm::vec2 p) { return RoundedBoxDistance(p, glm::vec2(half), r); }, nullptr};
    const float b = r + 1.0f;
    return Rasterize("RoundedRect" + std::to_string(radius), size, size, s, glm::vec4(b));
  });
}

std::shared_ptr<Sprite> ProceduralSprites::RoundedRectOutline(int radius, int thickness) {
  radius = std::clamp(radius, 1, 128);
  // A band no thicker than the radius stays within the nine-slice border.
  thickness = std::clamp(thickness, 1, radius);
  std::string key = "RoundedRectOutline" + std::to_string(radius) + "_" + std::to_string(thickness);
  return Cached(Cache(), key, [&] {
    const int size = radius * 2 + 4;
    const float half = static_cast<float>(size) * 0.5f - 1.0f, r = static_cast<float>(radius);
    const float t = static_cast<float>(thickness);
    // Turns the filled box into a band growing inwards from the same outer edge. With t = 6,
    // distances 0 and -6 both give 0, and -3 gives -3, the middle of the stroke.
    Shape s{[=](glm::vec2 p) { return std::abs(RoundedBoxDistance(p, glm::vec2(half), r) + t * 0.5f) - t * 0.5f; },
            nullptr};
    return Rasterize(key, size, size, s, glm::vec4(r + 1.0f));
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Circle() {
  return Cached(Cache(), "Circle", [] {
    Shape s{[](glm::vec2 p) { return glm::length(p) - 62.0f; }, nullptr};
    return Rasterize("Circle", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::SoftCircle() {
  return Cached(Cache(), "SoftCircle", [] {
    Shape s{[](glm::vec2 p) { return glm::length(p) - 62.0f; },
            [](glm::vec2 p, float) {
              // Alpha falls with the square of the remaining distance: halfway out, at 31 pixels,
              // it is 0.25. Being white, the shape still fits the coverage-only atlas.
              float t = std::clamp(glm::length(p) / 62.0f, 0.0f, 1.0f);
              return glm::vec4(1.0f, 1.0f, 1.0f, (1.0f - t) * (1.0f - t));
            }};
    return Rasterize("SoftCircle", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Star() {
  return Cached(Cache(), "Star", [] {
    auto poly = StarPolygon(62.0f, 27.0f);
    // Shift so that the star's extent is centred vertically.
    for (auto& p : poly) p.y -= 5.0f;
    // A slight rounding of the points reads friendlier.
    Shape s{[poly](glm::vec2 p) { return PolygonDistance(p, poly) - 2.0f; }, nullptr};
    return Rasterize("Star", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Coin() {
  return Cached(Cache(), "Coin", [] {
    auto star = StarPolygon(26.0f, 11.0f);
    for (auto& p : star) p.y -= 2.0f;
    Shape s{[](glm::vec2 p) { return glm::length(p) - 62.0f; },
            [star](glm::vec2 p, float) {
              const glm::vec4 rim(0.85f, 0.55f, 0.08f, 1.0f), face(1.0f, 0.80f, 0.18f, 1.0f);
              const glm::vec4 shine(1.0f, 0.92f, 0.50f, 1.0f), emboss(0.90f, 0.62f, 0.10f, 1.0f);
              float r = glm::length(p);
              // The tests run from the rim inwards, and the first match decides: rim, then star,
              // then the shaded face.
              if (r > 52.0f) return rim;
              if (PolygonDistance(p, star) < 0.0f) return emboss;
              // A highlight towards the top left.
              float lit = std::clamp(glm::dot(glm::normalize(p + glm::vec2(0.001f)), glm::vec2(-0.7f, 0.7f)), 0.0f, 1.0f);
              // The shine fades in between radius 30 and the rim at 52; at 41 it has half its
              // strength.
              return glm::mix(face, shine, lit * std::clamp((r - 30.0f) / 22.0f, 0.0f, 1.0f));
            }};
    return Rasterize("Coin", 128, 128, s, glm::vec4(0.0f), true);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Arrow() {
  return Cached(Cache(), "Arrow", [] {
    std::vector<glm::vec2> poly = {{-50, 14}, {6, 14}, {6, 44}, {56, 0}, {6, -44}, {6, -14}, {-50, -14}};
    Shape s{[poly](glm::vec2 p) { return PolygonDistance(p, poly) - 3.0f; }, nullptr};
    return Rasterize("Arrow", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Triangle() {
  return Cached(Cache(), "Triangle", [] {
    std::vector<glm::vec2> poly = {{-40, 22}, {40, 22}, {0, -26}};
    Shape s{[poly](glm::vec2 p) { return PolygonDistance(p, poly) - 4.0f; }, nullptr};
    return Rasterize("Triangle", 96, 64, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::CheckMark() {
  return Cached(Cache(), "CheckMark", [] {
    Shape s{[](glm::vec2 p) {
              // The minimum of two distances joins the strokes, and 11 is half their width.
              return std::min(SegmentDistance(p, {-40, 4}, {-12, -26}), SegmentDistance(p, {-12, -26}, {44, 34})) - 11.0f;
            },
            nullptr};
    return Rasterize("CheckMark", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Cross() {
  return Cached(Cache(), "Cross", [] {
    Shape s{[](glm::vec2 p) {
              return std::min(SegmentDistance(p, {-36, -36}, {36, 36}), SegmentDistance(p, {-36, 36}, {36, -36})) - 10.0f;
            },
            nullptr};
    return Rasterize("Cross", 128, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Hand(bool outline) {
  const std::string name = outline ? "HandOutline" : "Hand";
  return Cached(Cache(), name, [&] {
    // The outline enlarges the same shape on the same canvas, so both sprites line up when
    // stacked. The fingertip reaches 46 + 11 = 57, or 63 with the rim, just inside the canvas's
    // half height of 64.
    const float grow = outline ? 6.0f : 0.0f;
    Shape s{[grow](glm::vec2 p) {
              float d = SegmentDistance(p, {-8, 6}, {-8, 46}) - 11.0f;                     // index finger
              d = std::min(d, RoundedBoxDistance(p - glm::vec2(5, -18), {25, 22}, 12.0f));  // palm
              for (const glm::vec2 k : {glm::vec2(9, 6), glm::vec2(23, 2)})                // curled fingers
                d = std::min(d, glm::length(p - k) - 9.5f);
              d = std::min(d, SegmentDistance(p, {-22, -16}, {-33, 2}) - 8.5f);             // thumb
              d = std::min(d, RoundedBoxDistance(p - glm::vec2(6, -48), {20, 9}, 5.0f));    // cuff
              return d - grow;
            },
            nullptr};
    return Rasterize(name, 96, 128, s);
  });
}

std::shared_ptr<Sprite> ProceduralSprites::Find(const std::string& name) {
  static const std::map<std::string, std::shared_ptr<Sprite> (*)()> fixed = {
      {"Circle", &Circle}, {"Star", &Star},         {"Coin", &Coin},   {"Arrow", &Arrow},
      {"Triangle", &Triangle}, {"CheckMark", &CheckMark}, {"Cross", &Cross}, {"SoftCircle", &SoftCircle},
      {"Hand", [] { return Hand(false); }}, {"HandOutline", [] { return Hand(true); }}};
  if (auto it = fixed.find(name); it != fixed.end()) return it->second();
  const std::string prefix = "RoundedRect";
  // Accepts one to three digits after the prefix, which keeps std::stoi from throwing.
  // "RoundedRect48" gives radius 48, "RoundedRect999" is clamped to 128, and outline names fail
  // the digit test and give null.
  if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() && name.size() <= prefix.size() + 3 &&
      name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
    return RoundedRect(std::stoi(name.substr(prefix.size())));
  return nullptr;
}

}  // namespace platform
