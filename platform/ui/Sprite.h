#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace platform {

/// A region of a texture drawn by UI images. Pixel rectangles count rows from the top of the
/// texture, as Texture stores them.
class Sprite {
 public:
  std::string name;
  std::shared_ptr<Texture> texture;
  /// The region in texture pixels (x, y from the top-left corner).
  Rect textureRect;
  /// Nine-slice borders in pixels: left, bottom, right, top.
  glm::vec4 border{0.0f};

  [[nodiscard]] glm::vec2 size() const { return textureRect.size(); }
  /// Texture coordinates of a point given as fractions of the sprite (0,0 bottom-left).
  [[nodiscard]] glm::vec2 UV(glm::vec2 fraction) const;
  /// A sprite covering a whole texture.
  [[nodiscard]] static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {});
};

/// The shared texture of the UI: procedural sprites and text glyphs, so that ordinary widgets of a
/// canvas draw from one texture in one batch. It holds coverage alone (one byte a texel, sampled
/// as white with that alpha): every shape in it is white and takes the image's colour. Regions are packed in rows. Only the sprite rows are
/// kept on the CPU (to upload again into a new GL context); glyphs live on the GPU alone. The
/// texture starts square and grows once to twice the height when glyph space first runs out (the
/// texts of a phone-sized screen fit without); after that glyph space is recycled when it runs out.
/// Growing, or a GL context other than the one the glyphs were drawn for, forgets every glyph (texts
/// then rasterise again at their next layout).
class UIAtlas {
 public:
  static constexpr int kWidth = 1024;
  /// The rows kept for sprites at first; glyphs use the rest. The sprite rows grow in steps (to
  /// half the largest height) when a sprite does not fit, which forgets the glyphs.
  static constexpr int kSpriteRows = 512, kSpriteRowsStep = 128;
  /// The height the texture starts at, and the height it may grow to.
  static constexpr int kInitialHeight = 1024, kMaxHeight = 2048;

  [[nodiscard]] static UIAtlas& Instance();
  [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return texture_; }

  /// A free region of w x h pixels (plus padding) for a sprite, or none when full.
  [[nodiscard]] std::optional<Rect> AllocateSprite(int w, int h);
  /// A free region for a glyph; grows the texture or recycles glyph space when full (raising the
  /// glyph generation), and is none only for a glyph larger than the space.
  [[nodiscard]] std::optional<Rect> AllocateGlyph(int w, int h);
  /// Writes a sprite's coverage (w x h bytes, rows top down, as `draw` gives it) into its region.
  /// The sprite rows are not kept on the CPU: `draw` gives the coverage again whenever the texture
  /// is uploaded whole (a new GL context, a growth).
  void WriteSprite(const Rect& region, std::function<std::vector<uint8_t>()> draw);
  /// Writes a glyph's coverage (rows top down, `pitch` bytes apart) into its region, clearing the
  /// padding around it.
  void WriteGlyph(const Rect& region, const uint8_t* coverage, int pitch);
  /// Forgets every glyph; raises the glyph generation so that cached text layouts are redone.
  void ClearGlyphs();
  /// Changes whenever glyphs were forgotten; checks first whether the live GL context is still the
  /// one the glyphs were drawn for.
  [[nodiscard]] uint64_t glyphGeneration();
  /// A texel that is opaque white, for solid-colour images.
  [[nodiscard]] glm::vec2 whiteUV() const;

 private:
  UIAtlas();
  struct Packer {
    int top = 0, bottom = 0;  ///< rows the packer may use
    int x = 0, y = 0, rowHeight = 0;
    std::optional<Rect> Allocate(int w, int h, int atlasWidth);
  };
  void Grow();
  bool GrowSprites();
  /// The sprite rows as they stand, drawn afresh.
  [[nodiscard]] std::vector<uint8_t> DrawSpriteRows() const;
  struct Drawn {
    Rect region;
    std::function<std::vector<uint8_t>()> draw;
  };
  std::vector<Drawn> drawn_;
  std::shared_ptr<Texture> texture_;
  Packer sprites_, glyphs_;
  uint64_t glyphGeneration_ = 1;
  uint64_t glyphContext_ = 0;  ///< the GL context the glyph pixels were written for
  Rect white_;
};

/// Sprites drawn from shapes into the UI atlas on first use, so that the game needs no image files.
/// White shapes take the image's colour; the coin carries its own colours (in a texture of its own).
class ProceduralSprites {
 public:
  /// A rounded rectangle for nine-slicing: corners of `radius` pixels.
  static std::shared_ptr<Sprite> RoundedRect(int radius);
  /// The outline of a rounded rectangle, `thickness` pixels wide.
  static std::shared_ptr<Sprite> RoundedRectOutline(int radius, int thickness);
  static std::shared_ptr<Sprite> Circle();
  static std::shared_ptr<Sprite> Star();
  static std::shared_ptr<Sprite> Coin();
  /// An arrow pointing right.
  static std::shared_ptr<Sprite> Arrow();
  /// A triangle pointing down (drop-down marker).
  static std::shared_ptr<Sprite> Triangle();
  static std::shared_ptr<Sprite> CheckMark();
  static std::shared_ptr<Sprite> Cross();
  /// A soft round shadow that fades out to its edge.
  static std::shared_ptr<Sprite> SoftCircle();
  /// A hand pointing up with its index finger, the fingertip at the top centre; `outline` gives
  /// the same hand grown by a rim, to lie under it in a darker colour.
  static std::shared_ptr<Sprite> Hand(bool outline = false);
  /// A sprite by the name it is made under ("Star", "RoundedRect48", ...), or null for an unknown name.
  static std::shared_ptr<Sprite> Find(const std::string& name);

 private:
  static std::map<std::string, std::shared_ptr<Sprite>>& Cache();
};

}  // namespace platform
