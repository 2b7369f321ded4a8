/*
 * Loads a scalable font through FreeType, rasterises glyphs on demand into one growing R8 atlas,
 * and lays out text as textured quads. Sizes are rounded to a whole raster size and the results
 * scaled back by the ratio, so nearby sizes share glyphs. GetGlyph caches by character and raster
 * size and calls Place, then Grow when the atlas has no room. Growing moves glyphs and raises the
 * generation, which Layout stores with its quads so that outdated texture coordinates can be
 * recognised. The FreeType face holds one size at a time, so SetSize must come before metrics,
 * kerning or glyph loading.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace platform {
namespace {

constexpr int kMinRaster = 4;
constexpr int kMaxRaster = 256;
constexpr int kFirstAtlasSize = 512;
constexpr int kMaxAtlasSize = 4096;

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

}  // namespace

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (error) *error = "Font " + path.string() + ": " + why;
    return nullptr;
  };
  // Owns the handles from here on: on a failed return the destructor releases whatever was already
  // opened.
  std::shared_ptr<Font> f(new Font());
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return fail("FreeType cannot start");
  f->library_ = lib;
  FT_Face face = nullptr;
  if (FT_Error e = FT_New_Face(lib, path.c_str(), 0, &face)) {
    // FreeType builds without error strings return null here, hence the numeric message.
    const char* msg = FT_Error_String(e);
    return fail(msg ? msg : "cannot be opened as a font (error " + std::to_string(e) + ")");
  }
  f->face_ = face;
  if (!FT_IS_SCALABLE(face)) return fail("is not a scalable font");
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  f->path_ = path;
  f->family_ = face->family_name ? face->family_name : path.stem().string();
  f->atlas_ = std::make_shared<Texture>(kFirstAtlasSize, kFirstAtlasSize, TextureFormat::R8);
  f->atlas_->name = "FontAtlas " + f->family_;
  return f;
}

std::filesystem::path Font::DefaultPath() {
  if (const char* env = std::getenv("KEELHART_FONT"); env && *env) return env;
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  // Returned even though it was not found, so that Load's error names a concrete path.
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> font;
  // Remembers a failed attempt too, so a missing font is logged once and not on each call. The
  // reset clears both variables, and the next call loads again.
  static bool tried = false;
  if (!tried) {
    tried = true;
    ProcessState::RegisterReset("default font", [] {
      font.reset();
      tried = false;
    });
    std::string error;
    font = Load(DefaultPath(), &error);
    if (!font) Log::Error(error + " (install fonts-dejavu-core or set KEELHART_FONT)");
  }
  return font;
}

Font::~Font() {
  // The face goes first, because closing the library also destroys the faces it still has.
  if (face_) FT_Done_Face(Face(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::hasKerning() const { return FT_HAS_KERNING(Face(face_)); }

int Font::RasterSize(float pixelSize) const {
  // lround has no usable result for infinity or NaN, so these are caught before the conversion.
  if (!std::isfinite(pixelSize)) return kMinRaster;
  return std::clamp(static_cast<int>(std::lround(pixelSize)), kMinRaster, kMaxRaster);
}

void Font::SetSize(int rasterSize) {
  if (currentSize_ == rasterSize) return;
  FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(rasterSize));
  currentSize_ = rasterSize;
}

float Font::LineHeight(float pixelSize) {
  const int r = RasterSize(pixelSize);
  SetSize(r);
  // FreeType metrics are in 1/64 pixel. A size of 300 is rasterised at 256, so the result is
  // scaled by 300/256, about 1.17.
  return static_cast<float>(Face(face_)->size->metrics.height) / 64.0f * (pixelSize / static_cast<float>(r));
}

float Font::Ascender(float pixelSize) {
  const int r = RasterSize(pixelSize);
  SetSize(r);
  return static_cast<float>(Face(face_)->size->metrics.ascender) / 64.0f * (pixelSize / static_cast<float>(r));
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) {
  FT_Face face = Face(face_);
  if (!FT_HAS_KERNING(face)) return 0.0f;
  const int r = RasterSize(pixelSize);
  SetSize(r);
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta))
    return 0.0f;
  return static_cast<float>(delta.x) / 64.0f * (pixelSize / static_cast<float>(r));
}

float Font::Advance(char32_t c, float pixelSize) {
  const int r = RasterSize(pixelSize);
  return GetGlyph(c, r).advance * (pixelSize / static_cast<float>(r));
}

// Returns the cached glyph or rasterises it now. A character that fails to load keeps its default
// entry, so it is not tried again. A new glyph may grow the atlas, so read atlas sizes and glyph
// positions only after the last new character has been requested.
Font::Glyph& Font::GetGlyph(char32_t c, int rasterSize) {
  auto [it, fresh] = glyphs_.try_emplace({c, rasterSize});
  Glyph& g = it->second;
  if (!fresh) return g;
  FT_Face face = Face(face_);
  SetSize(rasterSize);
  if (FT_Load_Char(face, c, FT_LOAD_RENDER)) return g;
  const FT_GlyphSlot slot = face->glyph;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const FT_Bitmap& bm = slot->bitmap;
  // Blank characters such as the space end here: they keep their advance but take no atlas room.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  // The pixels stay with the glyph because Grow needs them to fill the enlarged atlas. Rows are
  // copied one by one, as FreeType's pitch may differ from the width.
  g.bitmap.resize(static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
  for (int y = 0; y < g.h; ++y)
    std::memcpy(&g.bitmap[static_cast<size_t>(y) * static_cast<size_t>(g.w)],
                bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, static_cast<size_t>(g.w));
  // Each failed try enlarges the atlas until both sides reach the maximum. After that the glyph
  // stays unplaced: Layout advances past it without drawing it.
  while (!Place(g)) {
    if (atlas_->width() >= kMaxAtlasSize && atlas_->height() >= kMaxAtlasSize) {
      if (!atlasFullWarned_) Log::Warning("The glyph atlas of " + family_ + " is full; some characters are not drawn");
      atlasFullWarned_ = true;
      break;
    }
    Grow();
  }
  return g;
}

// Packs glyphs left to right on shelves as high as their tallest glyph, opening a new shelf below
// when the row is full. Returns false, with the glyph still unplaced, when the atlas has no room
// for it.
bool Font::Place(Glyph& g) {
  // One empty pixel around glyphs keeps a filtered sample at a quad's edge from picking up a
  // neighbour.
  const int pad = 1;
  if (shelfX_ + g.w + pad > atlas_->width()) {
    shelfX_ = pad;
    shelfY_ += shelfH_ + pad;
    shelfH_ = 0;
  }
  if (g.w + 2 * pad > atlas_->width() || shelfY_ + g.h + pad > atlas_->height()) return false;
  g.x = shelfX_;
  g.y = shelfY_;
  shelfX_ += g.w + pad;
  shelfH_ = std::max(shelfH_, g.h);
  auto& px = atlas_->EditPixels();
  const size_t aw = static_cast<size_t>(atlas_->width());
  for (int y = 0; y < g.h; ++y)
    std::memcpy(&px[static_cast<size_t>(g.y + y) * aw + static_cast<size_t>(g.x)],
                &g.bitmap[static_cast<size_t>(y) * static_cast<size_t>(g.w)], static_cast<size_t>(g.w));
  g.placed = true;
  return true;
}

void Font::Grow() {
  // Sizes run 512x512, 1024x512, 1024x1024 and so on up to 4096x4096.
  const int w = atlas_->width(), h = atlas_->height();
  // Double the shorter side, then copy every glyph in again: placement order keeps the packing tight.
  if (w <= h)
    atlas_->Resize(std::min(w * 2, kMaxAtlasSize), h);
  else
    atlas_->Resize(w, std::min(h * 2, kMaxAtlasSize));
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  ++generation_;
  for (auto& [key, glyph] : glyphs_)
    if (glyph.placed) {
      // Cleared first, so that the glyph counts as placed again only once Place has found it a
      // spot. The glyph GetGlyph is working on is still unplaced and is skipped here; its own loop
      // retries it.
      glyph.placed = false;
      Place(glyph);
    }
}

// Works in two passes: the first breaks the text into lines of pen positions, the second aligns
// them and builds quads. The block's top left is the origin with y up, so lines lie at negative y.
// A maxWidth of zero or less turns wrapping off, and empty text still counts as one line.
TextLayout Font::Layout(std::string_view utf8, float pixelSize, TextAlignment alignment, float maxWidth) {
  TextLayout out;
  const std::u32string text = DecodeUtf8(utf8);
  // Written as a negated comparison so that NaN is rejected as well.
  if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) return out;
  const int r = RasterSize(pixelSize);
  const float scale = pixelSize / static_cast<float>(r);
  const float lineHeight = LineHeight(pixelSize), ascender = Ascender(pixelSize);
  out.lineHeight = lineHeight;

  struct Placed {
    char32_t c;
    float x;
  };
  std::vector<std::vector<Placed>> lines(1);
  std::vector<float> widths(1, 0.0f);
  float pen = 0.0f;
  char32_t prev = 0;
  size_t lastSpace = std::string::npos;  // index in the current line of the last space
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
      widths.push_back(0.0f);
      pen = 0.0f;
      prev = 0;
      lastSpace = std::string::npos;
      continue;
    }
    if (c == U'\r') continue;
    if (c == U'\t') c = U' ';
    float kern = prev ? Kerning(prev, c, pixelSize) : 0.0f;
    const float adv = GetGlyph(c, r).advance * scale;
    // Spaces never cause a break and may hang over the edge. A line needs at least one entry
    // before it can break, so a character wider than maxWidth still gets placed.
    if (maxWidth > 0.0f && c != U' ' && pen + kern + adv > maxWidth && !lines.back().empty()) {
      // Break at the last space, moving the word after it to a new line; else break here.
      std::vector<Placed> carry;
      auto& line = lines.back();
      if (lastSpace != std::string::npos) {
        // With maxWidth 50 and advances of 10, "abc def" breaks at the e: the d at x 40 is carried
        // to x 0, the space is dropped, and the pen goes from 50 to 10.
        carry.assign(line.begin() + static_cast<std::ptrdiff_t>(lastSpace) + 1, line.end());
        line.resize(lastSpace);
      }
      // Measured again because the stored width still includes the carried word.
      float w = 0.0f;
      for (const Placed& p : line) w = std::max(w, p.x + GetGlyph(p.c, r).advance * scale);
      widths.back() = w;
      lines.emplace_back();
      widths.push_back(0.0f);
      const float shift = carry.empty() ? 0.0f : carry.front().x;
      for (Placed p : carry) {
        p.x -= shift;
        lines.back().push_back(p);
      }
      pen = carry.empty() ? 0.0f : pen - shift;
      // Without a carried word the character starts the line, so there is no left neighbour to
      // kern against.
      kern = carry.empty() ? 0.0f : kern;
      lastSpace = std::string::npos;
    }
    pen += kern;
    if (c == U' ') lastSpace = lines.back().size();
    lines.back().push_back({c, pen});
    pen += adv;
    // Trailing spaces are left out of the width, so centred and right-aligned lines go by their
    // visible text.
    if (c != U' ') widths.back() = pen;
    prev = c;
  }

  // A given maxWidth is the block's width even for shorter text; otherwise the widest line sets
  // it. Lines of 30 and 50 then centre the first at offset 10, or right-align it at 20.
  float blockWidth = maxWidth > 0.0f ? maxWidth : 0.0f;
  if (blockWidth == 0.0f)
    for (float w : widths) blockWidth = std::max(blockWidth, w);
  out.width = blockWidth;
  out.lineCount = static_cast<int>(lines.size());
  out.height = lineHeight * static_cast<float>(lines.size());
  // Read after the first pass, which has already requested each glyph and done any growing, so the
  // coordinates below match the final atlas.
  const float aw = static_cast<float>(atlas_->width()), ah = static_cast<float>(atlas_->height());
  for (size_t li = 0; li < lines.size(); ++li) {
    float offset = 0.0f;
    if (alignment == TextAlignment::Center) offset = (blockWidth - widths[li]) * 0.5f;
    if (alignment == TextAlignment::Right) offset = blockWidth - widths[li];
    // With ascender 12 and line height 15, the baselines are at -12, -27 and so on.
    const float baseline = -(ascender + lineHeight * static_cast<float>(li));
    for (const Placed& p : lines[li]) {
      const Glyph& g = GetGlyph(p.c, r);
      if (!g.placed || g.w == 0) continue;
      GlyphQuad q;
      q.codepoint = p.c;
      // The glyph's top is its height above the baseline: top 7 with 10 rows puts the bottom at
      // -3, a descender.
      q.min = {offset + p.x + static_cast<float>(g.left) * scale, baseline + static_cast<float>(g.top - g.h) * scale};
      q.max = q.min + glm::vec2(static_cast<float>(g.w), static_cast<float>(g.h)) * scale;
      // Texture rows are stored top down and v runs bottom up.
      q.uvMin = {static_cast<float>(g.x) / aw, 1.0f - static_cast<float>(g.y + g.h) / ah};
      q.uvMax = {static_cast<float>(g.x + g.w) / aw, 1.0f - static_cast<float>(g.y) / ah};
      out.quads.push_back(q);
    }
  }
  out.atlasGeneration = generation_;
  return out;
}

}  // namespace platform
