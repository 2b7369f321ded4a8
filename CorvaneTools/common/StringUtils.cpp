/*
 * Measures and cuts UTF-8 text, parses numbers, rewrites line endings, expands written code points
 * and hashes text, with no state kept between calls. Length and both cutting methods step through
 * the text with NextCharacter, so they agree on what one character is. The two TryParse overloads
 * share ParseNumber, and ToCrLf is WithLineEndings with a fixed ending. The clipboard pair just
 * passes the call on to the platform.
 */
#include "CorvaneTools/common/StringUtils.h"

#include "platform/core/Clipboard.h"
#include "platform/core/Utf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace CorvaneTools {

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Start of the character after the one at i. Text from outside may be malformed: a bad lead
// byte or a cut-off sequence then counts as one character per byte.
size_t NextCharacter(std::string_view s, size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    // Stays 1 for ASCII and also for a byte that cannot lead a sequence, such as a stray
    // continuation byte. The caller must keep i below s.size().
    size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // The size check has to come before the loop below, which reads up to s[i + length - 1].
    if (length == 1 || i + length > s.size())
        return i + 1;
    for (size_t k = 1; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(s[i + k])))
            return i + 1;
    return i + length;
}

/// Byte length of the first maxChars characters of s (all of s when it is shorter).
size_t PrefixBytes(std::string_view s, int maxChars)
{
    // i only ever rests on a character start, so the returned count is a valid cut position. A
    // limit of 0 or less gives 0.
    size_t i = 0;
    for (int n = 0; n < maxChars && i < s.size(); ++n)
        i = NextCharacter(s, i);
    return i;
}

bool IsWhiteSpace(char c)
{
    // Covers space, tab, line feed, vertical tab, form feed and carriage return, and unlike
    // std::isspace does not depend on the C locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class F>
bool ParseNumber(std::string_view str, F& value)
{
    // Set before any check, so each early return leaves 0 behind.
    value = 0;
    std::string text(str);
    // A comma is a decimal point here, not a thousands separator: "1,5" gives 1.5, while "1,234.5"
    // becomes "1.234.5" and fails because parsing stops at the second point.
    std::replace(text.begin(), text.end(), ',', '.');
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    // The sign is taken off by hand because from_chars rejects a leading "+".
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    // from_chars would also take "inf", "nan" and a second sign; only digits or a point may follow.
    if (begin == end || !(std::isdigit(static_cast<unsigned char>(text[begin])) || text[begin] == '.'))
        return false;
    F parsed = 0;
    const auto result = std::from_chars(text.data() + begin, text.data() + end, parsed);
    // Parsing must reach the end of the trimmed text, so "12px" fails rather than giving 12. A
    // number too large for F fails through ec.
    if (result.ec != std::errc() || result.ptr != text.data() + end || !std::isfinite(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

} // namespace

std::optional<std::string> StringUtils::WithMaxLength(const std::optional<std::string>& s, int maxLength)
{
    if (!s)
        return std::nullopt;
    return std::string(s->substr(0, PrefixBytes(*s, std::max(maxLength, 0))));
}

std::string StringUtils::ClampLength(std::string_view str, int maxChars)
{
    return std::string(str.substr(0, PrefixBytes(str, std::max(maxChars, 0))));
}

int StringUtils::LengthSafe(const std::optional<std::string>& s)
{
    return s ? Length(*s) : 0;
}

int StringUtils::Length(std::string_view str)
{
    int count = 0;
    for (size_t i = 0; i < str.size(); i = NextCharacter(str, i))
        ++count;
    return count;
}

bool StringUtils::TryParse(std::string_view str, float& value)
{
    return ParseNumber(str, value);
}

bool StringUtils::TryParse(std::string_view str, double& value)
{
    return ParseNumber(str, value);
}

std::string StringUtils::ToLf(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
        if (c != '\r')
            result += c;
    return result;
}

std::string StringUtils::WithLineEndings(std::string_view text, std::string_view lineEndings)
{
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find('\n', start);
        std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        // Strips a whole run, so "a\r\r\n" yields the line "a". A "\r" in the middle of a line
        // stays, unlike in ToLf.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        result += line;
        if (feed == std::string_view::npos)
            return result;
        // Added only after a line feed that was found, so text without a final line feed gains
        // none, and text ending in one keeps its ending.
        result += lineEndings;
        start = feed + 1;
    }
}

std::string StringUtils::ToCrLf(std::string_view text)
{
    return WithLineEndings(text, "\r\n");
}

void StringUtils::CopyToClipboard(const std::string& text) { platform::Clipboard::SetText(text); }

std::optional<std::string> StringUtils::PasteFromClipboard() { return platform::Clipboard::GetText(); }

std::string StringUtils::WithUTF32Support(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '0' && i + 1 < text.size() && text[i + 1] == 'x') {
            // Takes the longest run of letters and digits, not just hexadecimal ones, so "0x41g"
            // is rejected as a whole instead of becoming "A" followed by "g".
            size_t end = i + 2;
            while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string_view digits = text.substr(i + 2, end - i - 2);
            uint32_t code = 0;
            const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
            // Besides a complete parse, the code must lie within Unicode's range and outside the
            // surrogates, which have no UTF-8 form.
            const bool valid = !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size()
                               && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            if (valid) {
                out += platform::EncodeUtf8(std::u32string(1, static_cast<char32_t>(code)));
                i = end;
                continue;
            }
        }
        // After a rejected run only one byte is copied and the scan goes on inside it: "0x0x41"
        // fails at first, then its second "0x41" matches, giving "0xA".
        out += text[i++];
    }
    return out;
}

int32_t StringUtils::StableHash(std::string_view text)
{
    uint32_t h = 2166136261u;
    // Read as unsigned char so that bytes from 0x80 up are not sign-extended, which would change
    // the hash where char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

} // namespace CorvaneTools
