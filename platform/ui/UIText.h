#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIFont.h"

namespace platform {

/// A text label: UTF-8 text in a font at a size, aligned in its rectangle, wrapped at word
/// boundaries (or not), broken at '\n', optionally shrunk to fit (best fit).
class UIText : public Graphic, public ILayoutElement {
 public:
  enum class HorizontalWrap { Wrap, Overflow };
  enum class VerticalWrap { Truncate, Overflow };

  std::string text;
  std::shared_ptr<UIFont> font;  ///< null: the default font
  /// Size in canvas units (the glyphs are rasterised at the matching screen pixel size).
  int fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  /// Truncate drops the lines below the rectangle (the first line always shows).
  VerticalWrap verticalOverflow = VerticalWrap::Truncate;
  float lineSpacing = 1.0f;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  UIText();

  /// Where each character of the last layout sits, for carets and tests.
  struct CharInfo {
    float x = 0;        ///< pen position before the character, local units
    float advance = 0;
    int line = 0;
  };
  struct LineInfo {
    float top = 0, baseline = 0, bottom = 0, width = 0;
    float x = 0;  ///< where the line starts, local units
  };
  struct Layout {
    int fontSize = 0;  ///< the size used (after best fit)
    std::vector<CharInfo> chars;
    std::vector<LineInfo> lines;
    VertexHelper mesh;  ///< white vertices; coloured when drawn
  };
  /// The layout for the current text and rectangle (cached until something changes).
  [[nodiscard]] const Layout& GetLayout();
  /// The size used after best fit.
  [[nodiscard]] int cachedFontSize() { return GetLayout().fontSize; }

  void PopulateMesh(VertexHelper& vh) override;
  float LayoutPreferred(int axis) override;
  void HashUiState(UiStateHash& hash) const override;
  [[nodiscard]] bool meshStateHashed() const override { return true; }


 private:
  struct Key {
    std::string text;
    const UIFont* font = nullptr;
    int fontSize = 0, minSize = 0, maxSize = 0;
    TextAnchor alignment{};
    HorizontalWrap h{};
    VerticalWrap v{};
    float lineSpacing = 0, width = 0, height = 0, scale = 0;
    bool bestFit = false;
    uint64_t generation = 0;
    bool operator==(const Key&) const = default;
  };
  [[nodiscard]] Key MakeKey();
  void Build(Layout& out, const Key& key, bool emitMesh);
  [[nodiscard]] UIFont& fontRef();

  Layout layout_;
  std::optional<Key> layoutKey_;
  // The preferred sizes, kept while what they depend on is unchanged.
  struct PreferredKey {
    std::string text;
    const UIFont* font = nullptr;
    int fontSize = 0;
    float scale = 0, lineSpacing = 0, wrapWidth = 0;
    bool operator==(const PreferredKey&) const = default;
  };
  std::optional<PreferredKey> preferredKey_[2];
  float preferred_[2] = {0, 0};
};

}  // namespace platform
