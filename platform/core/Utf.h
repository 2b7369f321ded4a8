#pragma once
#include <string>

namespace platform {

/// UTF-8 to UTF-16 code units; an invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);
/// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);

}  // namespace platform
