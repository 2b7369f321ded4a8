/*
 * Pins text helpers on literal inputs: length limits and counts in code points, parsing of a
 * single number, and line-ending conversion. The tests share no state, so they can run in any
 * order. Non-ASCII text is spelled as escaped UTF-8 bytes, which keeps the expected byte cuts
 * independent of how the source file is encoded.
 */
#include "CorvaneTools/common/StringUtils.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

using CorvaneTools::StringUtils;

namespace {

TEST(StringUtilsLength, CutsCountCodePointsAndNeverSplitASequence)
{
    struct Case {
        std::string text;
        int max;
        std::string expected;
    };
    const Case cases[] = {
        {"hello", 3, "hel"},
        {"hi", 3, "hi"},
        {"hello", 0, ""},
        {"hello", -2, ""},
        {"h\xC3\xA9llo", 2, "h\xC3\xA9"},                      // é: two bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"}, // three-byte characters
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},            // a four-byte emoji
        {"\xE6\x97", 1, "\xE6"},                                 // a cut-off sequence counts per byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtils::ClampLength(c.text, c.max), c.expected) << c.text;
        EXPECT_EQ(StringUtils::WithMaxLength(c.text, c.max), c.expected) << c.text;
    }
    EXPECT_EQ(StringUtils::WithMaxLength(std::nullopt, 3), std::nullopt);
}

TEST(StringUtilsLength, LengthSafeCountsCharacters)
{
    EXPECT_EQ(StringUtils::LengthSafe(std::nullopt), 0);
    EXPECT_EQ(StringUtils::LengthSafe(std::string()), 0);
    EXPECT_EQ(StringUtils::LengthSafe(std::string("h\xC3\xA9llo")), 5);
    EXPECT_EQ(StringUtils::LengthSafe(std::string("\x80\x80")), 2);
    // One for the letter, then one for each byte of a three-byte sequence that lacks its last
    // byte: 1 + 2 = 3.
    EXPECT_EQ(StringUtils::LengthSafe(std::string("a\xE6\x97")), 3);
    EXPECT_EQ(StringUtils::LengthSafe(std::string("\xC3\x41")), 2); // bad continuation
}

TEST(StringUtilsParse, AcceptsPointOrCommaWithSignsSpacesAndExponents)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1,5", 1.5},   {"1.5", 1.5}, {"  -2.25 \t", -2.25}, {"+3", 3}, {"1e3", 1000}, {"2,5E-1", 0.25},
        {".5", 0.5},    {"5.", 5},    {"-0", 0},
        {"1,000", 1.0}, // no thousands separators: a comma is always the decimal point
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a value was written, even in the row whose result is 0.
        double d = -1;
        float f = -1;
        EXPECT_TRUE(StringUtils::TryParse(c.text, d)) << c.text;
        EXPECT_EQ(d, c.expected) << c.text;
        EXPECT_TRUE(StringUtils::TryParse(c.text, f)) << c.text;
        EXPECT_EQ(f, static_cast<float>(c.expected)) << c.text;
    }
}

TEST(StringUtilsParse, RejectsAnythingButOneFiniteNumber)
{
    // In "1,000.5" the comma already serves as the decimal point, so the later point is a second
    // one. "e5" and "." hold no mantissa digit.
    const char* bad[] = {"", "   ", "abc", "1.5x", "1,000.5", "--1", "+-1", "- 1", "1 2",
                         "inf", "-inf", "nan", "Infinity", "1e999", "0x10", ".", "e5"};
    for (const char* text : bad) {
        double d = -1;
        float f = -1;
        EXPECT_FALSE(StringUtils::TryParse(text, d)) << text;
        // A failed parse overwrites the output with 0, so a default stored there beforehand is
        // lost.
        EXPECT_EQ(d, 0) << text;
        EXPECT_FALSE(StringUtils::TryParse(text, f)) << text;
        EXPECT_EQ(f, 0) << text;
    }
    float f = 0;
    double d = 0;
    // The range check depends on the target type: float ends near 3.4e38, double near 1.8e308.
    EXPECT_FALSE(StringUtils::TryParse("3.5e39", f)); // beyond float
    EXPECT_TRUE(StringUtils::TryParse("3.5e39", d));
}

TEST(StringUtilsLines, LineEndingConversions)
{
    EXPECT_EQ(StringUtils::ToLf("a\r\nb\rc\r"), "a\nbc");

    struct Case {
        const char* text;
        const char* endings;
        const char* expected;
    };
    // Unlike in ToLf, a \r with no \n after it is kept, while a run of them before \n counts as
    // part of that one ending: "a\r\r\nb" gives "a|b".
    const Case cases[] = {
        {"a\nb", "\r\n", "a\r\nb"},  {"a\r\nb\r\n", "\n", "a\nb\n"}, {"a\r\r\nb", "|", "a|b"},
        {"", "|", ""},               {"\n", "|", "|"},               {"a\rb", "|", "a\rb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::WithLineEndings(c.text, c.endings), c.expected) << c.text;

    EXPECT_EQ(StringUtils::ToCrLf("a\nb\r\nc"), "a\r\nb\r\nc");
}

} // namespace
