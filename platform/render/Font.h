#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Utf.h"
#include "platform/render/Texture.h"

namespace platform {


enum class TextAlignment { Left, Center, Right };

/// One glyph's quad in layout space (pixels, x right, y up, the block's top-left at the origin) and
/// its place in the font's atlas.
struct GlyphQuad {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 uvMin{0.0f}, uvMax{0.0f};
  char32_t codepoint = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float width = 0.0f;   ///< of the widest line (or the wrap width when wrapping)
  float height = 0.0f;  ///< line count times line height
  float lineHeight = 0.0f;
  int lineCount = 0;
  uint64_t atlasGeneration = 0;  ///< the atlas layout the UVs refer to
};

/// A TrueType font rendered on demand into a single-channel glyph atlas, with kerning where the
/// font has a kerning table. Rasterising needs no GL; the atlas uploads like any texture.
class Font {
 public:
  /// Loads a font file; null, with the file and the fault in `error`, when it cannot.
  [[nodiscard]] static std::shared_ptr<Font> Load(const std::filesystem::path& path, std::string* error = nullptr);
  /// The shared default font (DejaVu Sans from fonts-dejavu-core, or KEELHART_FONT); null, with
  /// an error logged once, when no font can be found.
  [[nodiscard]] static std::shared_ptr<Font> Default();
  [[nodiscard]] static std::filesystem::path DefaultPath();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] const std::string& familyName() const { return family_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool hasKerning() const;
  /// The kerning between two characters at a pixel size (negative pulls them together).
  [[nodiscard]] float Kerning(char32_t left, char32_t right, float pixelSize);
  [[nodiscard]] float Advance(char32_t c, float pixelSize);
  [[nodiscard]] float LineHeight(float pixelSize);
  [[nodiscard]] float Ascender(float pixelSize);

  /// Lays out UTF-8 text: '\n' breaks lines; with maxWidth > 0 lines also break at spaces (or
  /// inside a word longer than the width).
  [[nodiscard]] TextLayout Layout(std::string_view utf8, float pixelSize, TextAlignment alignment = TextAlignment::Left,
                                  float maxWidth = 0.0f);

  [[nodiscard]] const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  /// Changes whenever the atlas is re-packed (earlier layouts' UVs are then stale).
  [[nodiscard]] uint64_t atlasGeneration() const { return generation_; }

 private:
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;  ///< in the atlas
    int left = 0, top = 0;           ///< bitmap offset from the pen at the baseline
    float advance = 0.0f;
    bool placed = false;
    std::vector<uint8_t> bitmap;     ///< kept to re-pack the atlas when it grows
  };
  Font() = default;
  int RasterSize(float pixelSize) const;
  void SetSize(int rasterSize);
  Glyph& GetGlyph(char32_t c, int rasterSize);
  bool Place(Glyph& g);
  void Grow();

  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  std::filesystem::path path_;
  std::string family_;
  int currentSize_ = 0;
  std::map<std::pair<char32_t, int>, Glyph> glyphs_;
  std::shared_ptr<Texture> atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  uint64_t generation_ = 1;
  bool atlasFullWarned_ = false;
};

}  // namespace platform
