/*
 * Turns UTF-8 text into line metrics and positioned glyph quads. Measure() splits the decoded text
 * into lines in canvas units; Build() picks the font size, places the lines in the rectangle and
 * fills the mesh; GetLayout() keeps that result until its key changes. PopulateMesh() copies the
 * kept mesh with the current colour, so a new colour needs no new layout. LayoutPreferred() calls
 * Measure() directly, with one cache slot per axis, and takes no account of best fit.
 */
#include "platform/ui/UIText.h"

#include "platform/core/Utf.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Canvas.h"
#include "platform/ui/Sprite.h"

namespace platform {
namespace {

// The space or newline that ended a line lies outside its span, while a break inside a word makes
// the next begin equal to this end.
struct LineSpan {
  size_t begin = 0, end = 0;  // code points [begin, end) drawn on the line
  float width = 0;
};

struct Measured {
  std::vector<LineSpan> lines;
  std::vector<float> advances;  // per code point, kerning with the previous one included
  float lineHeight = 0, ascender = 0;
  float maxWidth = 0;
};

// Wraps greedily; an infinite wrapWidth leaves newlines as the sole breaks. With advances of 1 and
// a width of 4, "ab cd" would reach 5 at the d, so it breaks at the space into [0, 2) and [3, 5).
// Even empty text gives one line, which Build() relies on.
Measured Measure(const std::u32string& cps, UIFont& font, int px, float unitsPerPx, float wrapWidth, float lineSpacing) {
  Measured m;
  FontMetrics fm = font.Metrics(px);
  m.lineHeight = fm.lineHeight * unitsPerPx * lineSpacing;
  m.ascender = fm.ascender * unitsPerPx;
  m.advances.resize(cps.size(), 0.0f);
  for (size_t i = 0; i < cps.size(); ++i) {
    // A newline keeps the advance of zero and is not looked up in the font.
    if (cps[i] == U'\n') continue;
    float adv = font.Glyph(cps[i], px).advance;
    // Kerning moves the next character, so it belongs to this one's advance.
    if (i + 1 < cps.size() && cps[i + 1] != U'\n') adv += font.Kerning(cps[i], cps[i + 1], px);
    m.advances[i] = adv * unitsPerPx;
  }
  LineSpan line;
  size_t lastSpace = std::string::npos;  // a space on the current line where it may break
  float widthAtSpace = 0;
  // Forgets lastSpace as well: a space on the closed line is no break point for the next one.
  auto finish = [&](size_t end, float width, size_t next) {
    line.end = end;
    line.width = width;
    m.lines.push_back(line);
    m.maxWidth = std::max(m.maxWidth, width);
    line = LineSpan{next, next, 0};
    lastSpace = std::string::npos;
  };
  float width = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (c == U'\n') {
      finish(i, width, i + 1);
      width = 0;
      continue;
    }
    if (c == U' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    const float next = width + m.advances[i];
    // A space may hang past the edge without causing a break. Requiring i > line.begin puts a
    // glyph wider than the rectangle on a line by itself, with no empty line before it.
    if (next > wrapWidth + 0.01f && c != U' ' && i > line.begin) {
      if (lastSpace != std::string::npos && lastSpace > line.begin) {
        // Break at the last space; the word after it starts the next line.
        finish(lastSpace, widthAtSpace, lastSpace + 1);
        width = 0;
        // The start of the moved word was counted on the old line, so its width is summed afresh,
        // up to and including i.
        for (size_t k = line.begin; k <= i; ++k) width += m.advances[k];
        continue;
      }
      // One word longer than the line: break inside it.
      finish(i, width, i);
      width = m.advances[i];
      continue;
    }
    width = next;
  }
  finish(cps.size(), width, cps.size());
  // Spaces at the end of a wrapped line take no room.
  for (auto& l : m.lines)
    while (l.end > l.begin && cps[l.end - 1] == U' ') {
      --l.end;
      l.width -= m.advances[l.end];
    }
  return m;
}

}  // namespace

UIText::UIText() { raycastTarget = false; }

// Stores the default in the public font field, so a null font stays null just until the first
// layout or size query.
UIFont& UIText::fontRef() {
  if (!font) font = UIFont::Default();
  return *font;
}

// Gathers the inputs whose change makes the cached layout stale. Colour is left out because
// PopulateMesh() applies it.
UIText::Key UIText::MakeKey() {
  Key k;
  k.text = text;
  k.font = &fontRef();
  k.fontSize = fontSize;
  k.minSize = resizeTextMinSize;
  k.maxSize = resizeTextMaxSize;
  k.alignment = alignment;
  k.h = horizontalOverflow;
  k.v = verticalOverflow;
  k.lineSpacing = lineSpacing;
  Rect r = rectTransform().rect();
  k.width = r.width;
  k.height = r.height;
  Canvas* c = canvas();
  k.scale = c ? c->scaleFactor() : 1.0f;
  k.bestFit = resizeTextForBestFit;
  // The atlas is shared, so glyphs added for another text can also change the generation and make
  // this layout stale.
  k.generation = UIAtlas::Instance().glyphGeneration();
  return k;
}

const UIText::Layout& UIText::GetLayout() {
  Key key = MakeKey();
  if (!layoutKey_ || !(*layoutKey_ == key)) {
    Build(layout_, key, true);
    // A glyph added during the build may have recycled the atlas: build against the new one.
    if (key.generation != UIAtlas::Instance().glyphGeneration()) {
      key.generation = UIAtlas::Instance().glyphGeneration();
      Build(layout_, key, true);
    }
    // The key holds the generation read before the last build. If that build moved it on again,
    // the next call sees a mismatch and builds once more.
    layoutKey_ = key;
  }
  return layout_;
}

void UIText::Build(Layout& out, const Key& key, bool emitMesh) {
  out = Layout{};
  UIFont& f = fontRef();
  const std::u32string cps = DecodeUtf8(key.text);
  // Zero, negative, infinite and NaN scales become 1, which keeps 1 / scale finite and above zero.
  const float scale = key.scale > 0 && std::isfinite(key.scale) ? key.scale : 1.0f;
  const bool wrap = key.h == HorizontalWrap::Wrap;
  const float wrapWidth = wrap ? std::max(key.width, 0.0f) : std::numeric_limits<float>::infinity();

  // Glyphs are rasterised at the screen pixel size of the text; one pixel is 1/scale canvas units.
  const float upp = 1.0f / scale;
  auto measure = [&](int size, int& px) {
    // Size 40 at scale 1.5 gives 60 pixels, each 1/1.5 canvas units wide.
    px = std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * scale)), 1, 256);
    return Measure(cps, f, px, upp, wrapWidth, key.lineSpacing);
  };

  int size = std::max(1, key.fontSize);
  int px = 1;
  Measured m;
  if (key.bestFit) {
    // Swapped limits are tolerated: a minimum of 50 with a maximum of 40 searches just size 40.
    // The fontSize field plays no part here.
    int lo = std::max(1, std::min(key.minSize, key.maxSize)), hi = std::max(lo, key.maxSize);
    auto fits = [&](const Measured& mm) {
      const float h = mm.lineHeight * static_cast<float>(mm.lines.size());
      return h <= key.height + 0.01f && (wrap || mm.maxWidth <= key.width + 0.01f);
    };
    // The largest size that fits; the smallest when none does.
    size = lo;
    // Binary search, which takes it that text fitting at one size also fits at smaller ones. For
    // 10..40 where 30 is the largest that fits, it tries 25, 33, 29, 31 and 30.
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      int mpx = 1;
      Measured mm = measure(mid, mpx);
      if (fits(mm)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  // Measured again because the last size tried need not be the chosen one; this also sets px for
  // the glyphs drawn below.
  m = measure(size, px);
  out.fontSize = size;

  size_t lineCount = m.lines.size();
  if (key.v == VerticalWrap::Truncate && m.lineHeight > 0) {
    const auto fitting = static_cast<size_t>(std::floor((key.height + 0.01f) / m.lineHeight));
    // A height of 100 with lines of 30 keeps 3 lines. The bounds are valid because Measure()
    // returns at least one line.
    lineCount = std::clamp<size_t>(fitting, 1, lineCount);
  }
  const float total = m.lineHeight * static_cast<float>(lineCount);
  const Rect r{-rectTransform().pivot().x * key.width, -rectTransform().pivot().y * key.height, key.width, key.height};
  const float ax = AlignmentOnAxis(key.alignment, 0), ay = AlignmentOnAxis(key.alignment, 1);
  // The y axis points up, and dropped lines do not count in the total. A height of 100, a total of
  // 60 and ay of 0.5 put the top 20 units below the upper edge.
  const float top = r.y + r.height - (r.height - total) * ay;
  const float ascent = m.ascender;

  out.chars.assign(cps.size(), CharInfo{});
  const glm::vec2 atlasSize(UIAtlas::Instance().texture()->width(), UIAtlas::Instance().texture()->height());
  for (size_t li = 0; li < m.lines.size(); ++li) {
    const LineSpan& l = m.lines[li];
    const float lineTop = top - m.lineHeight * static_cast<float>(li);
    const float baseline = lineTop - ascent;
    const float x0 = r.x + (r.width - l.width) * ax;
    // Lines cut off by Truncate still get their metrics and character positions; they just add no
    // quads.
    out.lines.push_back({lineTop, baseline, lineTop - m.lineHeight, l.width, x0});
    float x = x0;
    for (size_t i = l.begin; i < l.end; ++i) {
      out.chars[i] = {x, m.advances[i], static_cast<int>(li)};
      if (emitMesh && li < lineCount) {
        GlyphInfo g = f.Glyph(cps[i], px);
        if (g.rasterized) {
          // Snaps the quad to whole pixels measured from the local origin: at 0.5 units a pixel,
          // 10.3 becomes 10.5. The pen position x itself stays unrounded, so the error does not
          // build up along the line.
          const float gx = std::round((x + g.offset.x * upp) / upp) * upp;
          const float gy = std::round((baseline + g.offset.y * upp) / upp) * upp;
          const float w = g.atlasRect.width * upp, h = g.atlasRect.height * upp;
          Rect q{gx, gy - h, w, h};
          // Atlas rows run from the top, texture coordinates from the bottom.
          glm::vec2 uvMin(g.atlasRect.x / atlasSize.x, 1.0f - (g.atlasRect.y + g.atlasRect.height) / atlasSize.y);
          glm::vec2 uvMax((g.atlasRect.x + g.atlasRect.width) / atlasSize.x, 1.0f - g.atlasRect.y / atlasSize.y);
          out.mesh.AddRect(q, uvMin, uvMax, glm::vec4(1.0f));
        }
      }
      x += m.advances[i];
    }
    // The break characters after the line (a space or a newline) sit at its end.
    for (size_t i = l.end; i < cps.size() && (li + 1 >= m.lines.size() || i < m.lines[li + 1].begin); ++i)
      out.chars[i] = {x, 0.0f, static_cast<int>(li)};
  }
}

// A new field that affects the layout belongs both here, where the canvas notices the change, and
// in Key, where the cached layout does.
void UIText::HashUiState(UiStateHash& hash) const {
  Graphic::HashUiState(hash);
  hash.Add(text);
  hash.Add(font.get());
  hash.Add(fontSize);
  hash.Add(alignment);
  hash.Add(horizontalOverflow);
  hash.Add(verticalOverflow);
  hash.Add(lineSpacing);
  hash.Add(resizeTextForBestFit);
  hash.Add(resizeTextMinSize);
  hash.Add(resizeTextMaxSize);
}

void UIText::PopulateMesh(VertexHelper& vh) {
  const Layout& l = GetLayout();
  // The helper may already hold vertices, so the copied indices are shifted past them.
  const auto base = static_cast<uint32_t>(vh.vertices.size());
  for (const UIVertex& v : l.mesh.vertices) vh.vertices.push_back({v.position, color, v.uv});
  for (uint32_t i : l.mesh.indices) vh.indices.push_back(base + i);
}

// The width is that of the unwrapped text, while the height wraps at the rectangle's current
// width, so the width has to be settled before the height is asked for. Other axes return -1.
float UIText::LayoutPreferred(int axis) {
  if (axis < 0 || axis > 1) return -1.0f;
  UIFont& f = fontRef();
  Canvas* c = canvas();
  const float scale = c ? c->scaleFactor() : 1.0f;
  const float wrapWidth = axis == 1 && horizontalOverflow == HorizontalWrap::Wrap ? rectTransform().rect().width
                                                                                  : std::numeric_limits<float>::infinity();
  PreferredKey key{text, &f, fontSize, scale, lineSpacing, wrapWidth};
  if (preferredKey_[axis] && *preferredKey_[axis] == key) return preferred_[axis];
  const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)), 1, 256);
  Measured m = Measure(DecodeUtf8(text), f, px, 1.0f / scale, wrapWidth, lineSpacing);
  preferred_[axis] = axis == 0 ? m.maxWidth : m.lineHeight * static_cast<float>(m.lines.size());
  preferredKey_[axis] = std::move(key);
  return preferred_[axis];
}

}  // namespace platform
