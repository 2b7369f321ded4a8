#pragma once
#include <string>
#include <string_view>

namespace platform {

/// UTF-8 to code points; an invalid or cut sequence becomes U+FFFD, and only its consumed bytes
/// are skipped, so a valid character after it survives.
std::u32string DecodeUtf8(std::string_view utf8);
/// Code points to UTF-8; surrogates and values past U+10FFFF become U+FFFD.
std::string EncodeUtf8(std::u32string_view codePoints);
/// UTF-8 to UTF-16 code units (surrogate pairs above U+FFFF).
std::u16string Utf8ToUtf16(const std::string& utf8);
/// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);

}  // namespace platform
