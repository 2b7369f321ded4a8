/*
 * Turns code points into atlas regions and pixel metrics through FreeType, caching the results per
 * font. Fonts are shared through one process-wide map that lives beside the FreeType library. A
 * face holds one active size at a time, so metrics, glyphs and kerning go through SelectSize
 * before reading from it. Cached glyphs are valid for one atlas generation and are dropped when
 * that number changes, while metrics do not depend on the atlas and stay.
 */
#include "platform/ui/UIFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Sprite.h"

namespace platform {
namespace {

// Sizes are clamped to this range before the caches are consulted, so a request for 0 or 300
// shares the entry of 1 or 256.
constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 256;

// The library outlives every face it made: both live in one object torn down together.
struct FontSystem {
  FT_Library library = nullptr;
  std::map<std::string, std::shared_ptr<UIFont>> fonts;
  FontSystem() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      Log::Error("FreeType could not be initialised; UI text will not be drawn");
    }
  }
  ~FontSystem() {
    // Dropping the map's references first lets fonts with no other owner release their faces while
    // the library is still there.
    fonts.clear();
    if (library) FT_Done_FreeType(library);
  }
};

FontSystem& System() {
  static FontSystem system;
  return system;
}

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

// A fixed-metric stand-in when the font file is missing, so that layout still works.
FontMetrics FallbackMetrics(int size) {
  // Size 50 gives an ascender of 40, a descender of -10 (below the baseline) and a line height of
  // 58.5.
  const float s = static_cast<float>(size);
  return {s * 0.8f, -s * 0.2f, s * 1.17f};
}

}  // namespace

UIFont::UIFont(const std::filesystem::path& path) : name_(path.stem().string()) {
  FT_Library lib = System().library;
  // Each early return leaves face_ null; the object stays usable and answers with fallback metrics
  // and blank glyphs.
  if (!lib) return;
  FT_Face face = nullptr;
  if (int err = FT_New_Face(lib, path.string().c_str(), 0, &face); err != 0) {
    Log::Error("Font file " + path.string() + " cannot be read (FreeType error " + std::to_string(err) +
               "); UI text will be laid out but not drawn");
    return;
  }
  // Arbitrary pixel sizes are requested later, which a font of fixed bitmaps cannot provide.
  if (!FT_IS_SCALABLE(face)) {
    Log::Error("Font file " + path.string() + " is not a scalable font; UI text will not be drawn");
    FT_Done_Face(face);
    return;
  }
  face_ = face;
  hasKerning_ = FT_HAS_KERNING(face);
}

UIFont::~UIFont() {
  if (face_) FT_Done_Face(Face(face_));
}

std::shared_ptr<UIFont> UIFont::Load(const std::filesystem::path& path) {
  auto& fonts = System().fonts;
  // The key is the path's text as given, so two spellings of one file load separately. A font that
  // failed to load is stored too, hence it is neither retried nor logged again.
  auto key = path.string();
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  std::shared_ptr<UIFont> font(new UIFont(path));
  fonts[key] = font;
  return font;
}

std::shared_ptr<UIFont> UIFont::Default() { return Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
std::shared_ptr<UIFont> UIFont::DefaultBold() { return Load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"); }

bool UIFont::SelectSize(int pixelSize) {
  if (!face_) return false;
  // currentSize_ starts at 0, below the clamped range, so the first request does reach FreeType.
  // It is updated only on success.
  if (currentSize_ == pixelSize) return true;
  if (FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  currentSize_ = pixelSize;
  return true;
}

FontMetrics UIFont::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  auto it = metrics_.find(pixelSize);
  if (it != metrics_.end()) return it->second;
  FontMetrics m = FallbackMetrics(pixelSize);
  if (SelectSize(pixelSize)) {
    const FT_Size_Metrics& sm = Face(face_)->size->metrics;
    // FreeType gives these in 1/64 pixel: 1216 becomes 19.
    m.ascender = static_cast<float>(sm.ascender) / 64.0f;
    m.descender = static_cast<float>(sm.descender) / 64.0f;
    m.lineHeight = static_cast<float>(sm.height) / 64.0f;
  }
  metrics_[pixelSize] = m;
  return m;
}

GlyphInfo UIFont::Glyph(char32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  UIAtlas& atlas = UIAtlas::Instance();
  // This check comes before the lookup, since a cached region may by now belong to another glyph.
  if (generation_ != atlas.glyphGeneration()) {
    glyphs_.clear();
    generation_ = atlas.glyphGeneration();
  }
  auto key = std::make_pair(cp, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  GlyphInfo g;
  // Stays in force when no glyph can be loaded, so text keeps its spacing: 22 pixels at size 40.
  g.advance = static_cast<float>(pixelSize) * 0.55f;
  if (SelectSize(pixelSize) && FT_Load_Char(Face(face_), cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = Face(face_)->glyph;
    const FT_Bitmap& bmp = slot->bitmap;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.offset = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
    const int w = static_cast<int>(bmp.width), h = static_cast<int>(bmp.rows);
    // A blank such as a space has no bitmap; it keeps its real advance with rasterized left false.
    if (w > 0 && h > 0 && bmp.pixel_mode == FT_PIXEL_MODE_GRAY) {
      auto region = atlas.AllocateGlyph(w, h);
      // Running out of room forgets every glyph: texts laid out earlier notice the new generation
      // and rasterise again.
      if (generation_ != atlas.glyphGeneration()) {
        // Clearing now, before the new glyph is stored, keeps that glyph; left to the next call,
        // it would be thrown away with the old ones.
        glyphs_.clear();
        generation_ = atlas.glyphGeneration();
      }
      if (region) {
        atlas.WriteGlyph(*region, bmp.buffer, bmp.pitch);
        g.atlasRect = *region;
        g.rasterized = true;
      }
    }
  }
  // Failures and blanks are cached as well, so they are not attempted again within this
  // generation.
  glyphs_[key] = g;
  return g;
}

float UIFont::Kerning(char32_t left, char32_t right, int pixelSize) {
  // hasKerning_ is set only along with a valid face, so the face can be used below without a check
  // of its own.
  if (!hasKerning_ || !SelectSize(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize))) return 0.0f;
  FT_Face f = Face(face_);
  FT_Vector k{};
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &k) != 0) return 0.0f;
  return static_cast<float>(k.x) / 64.0f;
}

}  // namespace platform
