#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/RectTransform.h"

namespace platform {

/// A glyph of a font at one pixel size, rasterised into the UI atlas.
struct GlyphInfo {
  Rect atlasRect;           ///< pixels in the atlas (rows from the top); empty for blanks
  glm::vec2 offset{0.0f};   ///< bitmap's top-left from the pen on the baseline, y up
  float advance = 0.0f;
  bool rasterized = false;  ///< false when the font has no bitmap for it
};

/// Metrics of a font at one pixel size.
struct FontMetrics {
  float ascender = 0, descender = 0, lineHeight = 0;
};

/// A TrueType font for UI text. Glyphs are rendered by FreeType on first use at each pixel size into
/// the shared UI atlas. When the font file cannot be read, text is still laid out with fixed
/// metrics and drawn as nothing, and the fault is logged once with the path.
class UIFont {
 public:
  /// The font at that path, loaded once and shared.
  [[nodiscard]] static std::shared_ptr<UIFont> Load(const std::filesystem::path& path);
  /// The UI's regular and bold faces (DejaVu Sans).
  [[nodiscard]] static std::shared_ptr<UIFont> Default();
  [[nodiscard]] static std::shared_ptr<UIFont> DefaultBold();

  ~UIFont();
  UIFont(const UIFont&) = delete;
  UIFont& operator=(const UIFont&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool valid() const { return face_ != nullptr; }
  [[nodiscard]] FontMetrics Metrics(int pixelSize);
  /// The glyph of a code point, rasterised on first use; a missing glyph gives the font's blank box.
  [[nodiscard]] GlyphInfo Glyph(char32_t codePoint, int pixelSize);
  /// Horizontal kerning between two code points, in pixels.
  [[nodiscard]] float Kerning(char32_t left, char32_t right, int pixelSize);

 private:
  explicit UIFont(const std::filesystem::path& path);
  bool SelectSize(int pixelSize);

  std::string name_;
  void* face_ = nullptr;  ///< FT_Face
  bool hasKerning_ = false;
  int currentSize_ = 0;
  uint64_t generation_ = 0;
  std::map<std::pair<char32_t, int>, GlyphInfo> glyphs_;
  std::map<int, FontMetrics> metrics_;
};

}  // namespace platform
