/*
 * Covers text from bytes to placed glyphs: UTF-8 decoding, line layout with kerning and wrapping,
 * the glyph atlas that layouts fill, font loading errors, and the anchoring of a TextMesh block.
 * Laying out text also rasterizes its glyphs, so Layout can grow the atlas, and a generation
 * number ties a layout to the atlas state it was made for.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Font.h"
#include "platform/render/TextMesh.h"

using namespace platform;

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  struct Case {
    const char* name;
    std::string in;
    std::u32string out;
  };
  // Each malformed sequence yields one U+FFFD, however many bytes it spans, and a byte that cannot
  // continue it is decoded afresh, as the z in "cut short" shows. In new cases, do not follow a
  // hex escape with a hex digit, since the escape would absorb it.
  const std::vector<Case> cases = {
      {"ascii", "Ab", U"Ab"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xA2", U"\u00E9\u20AC\U0001F6A2"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"cut short, next kept", "\xE2\x82z", U"\uFFFDz"},
      {"cut at the end", "x\xF0\x9F", U"x\uFFFD"},
      {"invalid lead", "\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.name;
}

class FontFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Default();
    // Skipping in SetUp also keeps the test body from running, so the tests can use font without a
    // null check.
    if (!font) GTEST_SKIP() << "no font at " << Font::DefaultPath();
  }
  std::shared_ptr<Font> font;
};

TEST_F(FontFixture, LayoutAdvancesKernsAndWraps) {
  TextLayout one = font->Layout("H", 32);
  TextLayout two = font->Layout("HH", 32);
  EXPECT_EQ(two.quads.size(), 2u);
  EXPECT_NEAR(two.width, one.width + font->Advance(U'H', 32), 0.01f);
  EXPECT_EQ(font->Layout("H H", 32).quads.size(), 2u) << "spaces advance without a quad";

  if (font->hasKerning()) {
    EXPECT_LT(font->Kerning(U'A', U'V', 32), 0.0f);
    EXPECT_LT(font->Layout("AV", 32).width, font->Advance(U'A', 32) + font->Advance(U'V', 32));
  }

  TextLayout lines = font->Layout("one\ntwo", 20);
  EXPECT_EQ(lines.lineCount, 2);
  EXPECT_NEAR(lines.height, 2 * font->LineHeight(20), 1e-3f);

  // At 90% of the width of "the river" those two words cannot share a line, so each of the three
  // words lands on its own.
  const float wrap = font->Layout("the river", 24).width * 0.9f;
  TextLayout wrapped = font->Layout("the river bends", 24, TextAlignment::Left, wrap);
  EXPECT_EQ(wrapped.lineCount, 3);
  for (const auto& q : wrapped.quads) EXPECT_LE(q.max.x, wrap + 0.5f);
  TextLayout word = font->Layout("Keelhaaaaaaaaaart", 24, TextAlignment::Left, 50);
  EXPECT_GT(word.lineCount, 1) << "a word longer than the width breaks inside";

  TextLayout right = font->Layout("ab\nabcd", 24, TextAlignment::Right);
  // Newlines make no quad, so index 1 is the b ending the first line and the last quad is the d
  // ending the second.
  EXPECT_NEAR(right.quads[1].max.x, right.quads.back().max.x, 1.0f) << "lines end together";
}

TEST_F(FontFixture, GlyphsLandInTheAtlasAndSurviveItsGrowth) {
  TextLayout a = font->Layout("Ag", 40);
  ASSERT_EQ(a.quads.size(), 2u);
  const GlyphQuad& q = a.quads[0];
  EXPECT_LT(q.uvMin.x, q.uvMax.x);
  EXPECT_LT(q.uvMin.y, q.uvMax.y);
  // The glyph's texels hold coverage.
  const auto& t = *font->atlas();
  int x = static_cast<int>((q.uvMin.x + q.uvMax.x) * 0.5f * t.width());
  int lit = 0;
  for (int y = 0; y < t.height(); ++y) lit += t.GetPixel(x, y).a > 128;
  EXPECT_GT(lit, 0);
  EXPECT_LT(a.quads[1].min.y, a.quads[0].min.y) << "g hangs below the baseline";

  // Many large glyphs force the atlas to grow; layouts made afterwards carry the new generation.
  const uint64_t gen = font->atlasGeneration();
  std::string many;
  // These 96 code points all take two bytes in UTF-8: the lead carries the bits above the low six
  // and the trailing byte the rest, so 0x400 becomes 0xD0 0x80. The form holds only from 0x80 to
  // 0x7FF. The final 0 ends the string for +=.
  for (char32_t c = 0x400; c < 0x460; ++c) {
    char buf[3] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0};
    many += buf;
  }
  TextLayout big = font->Layout(many, 120);
  EXPECT_GT(font->atlasGeneration(), gen);
  EXPECT_EQ(big.atlasGeneration, font->atlasGeneration());
  EXPECT_GT(font->atlas()->width() * font->atlas()->height(), 512 * 512);
}

TEST(Font, LoadReportsTheFile) {
  render_test::TempDir dir;
  const auto bad = dir.path() / "not-a-font.ttf";
  FILE* f = std::fopen(bad.c_str(), "wb");
  std::fputs("definitely not a font", f);
  // Closing flushes the text to disk before Load reads the file.
  std::fclose(f);
  for (const auto& path : {bad, dir.path() / "missing.ttf"}) {
    std::string error;
    EXPECT_EQ(Font::Load(path, &error), nullptr);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
}

TEST_F(FontFixture, TextMeshAnchorsItsBlock) {
  Engine engine(render_test::FixedDelta());
  // No font is assigned to the TextMesh, so the fixture matters here for its skip when the default
  // font is absent.
  auto* text = engine.CreateObject("label")->AddComponent<TextMesh>();
  text->text = "Keelhart";
  text->fontSize = 30;
  text->anchor = TextAnchor::MiddleCenter;
  // Culling reads the bounds before anything draws, so they must already cover the text.
  EXPECT_GT(text->bounds().size().x, 30.0f);
  auto [mn, mx] = text->LocalRect();
  EXPECT_NEAR(mn.x, -mx.x, 1e-3f);
  EXPECT_NEAR(mn.y, -mx.y, 1e-3f);
  text->anchor = TextAnchor::LowerLeft;
  // Nothing is rebuilt by hand after the anchor changes, so LocalRect itself must reflect the new
  // value.
  std::tie(mn, mx) = text->LocalRect();
  EXPECT_NEAR(mn.x, 0.0f, 1e-4f);
  EXPECT_NEAR(mn.y, 0.0f, 1e-4f);
  text->text = "\xFF\xFE garbage \xC0";
  EXPECT_FALSE(text->layout().quads.empty()) << "bad bytes draw as replacement characters";
}
