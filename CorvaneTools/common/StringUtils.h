#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CorvaneTools {

/// Text helpers. Lengths count Unicode code points of UTF-8 text; a cut never splits a sequence,
/// and each byte of a malformed sequence counts as one character.
class StringUtils {
public:
    StringUtils() = delete;

    /// The first maxLength characters when s is longer, else s; none stays none.
    static std::optional<std::string> WithMaxLength(const std::optional<std::string>& s, int maxLength);
    /// The first min(maxChars, length) characters.
    static std::string ClampLength(std::string_view str, int maxChars);
    /// 0 for none, else the length in characters.
    static int LengthSafe(const std::optional<std::string>& s);
    static int Length(std::string_view str);

    /// Parses a finite number written with "." or "," as decimal point, whatever the locale:
    /// surrounding white space, a leading sign and an exponent are allowed. On failure value is 0.
    static bool TryParse(std::string_view str, float& value);
    static bool TryParse(std::string_view str, double& value);

    /// Every "\r" removed.
    static std::string ToLf(std::string_view text);
    /// The lines of text (split at "\n", trailing "\r" stripped) joined with lineEndings.
    static std::string WithLineEndings(std::string_view text, std::string_view lineEndings);
    static std::string ToCrLf(std::string_view text);

    /// Every "0x" followed by letters or digits replaced by the character with that hexadecimal
    /// code (written as UTF-8); a run that is no valid code is left as it is.
    static std::string WithUTF32Support(std::string_view text);
    /// A 32-bit hash of the text's bytes (FNV-1a) that is the same in every run.
    static int32_t StableHash(std::string_view text);

    /// Puts the text on the platform's clipboard.
    static void CopyToClipboard(const std::string& text);
    /// The clipboard's text; none when nothing can be pasted.
    static std::optional<std::string> PasteFromClipboard();
};

} // namespace CorvaneTools
