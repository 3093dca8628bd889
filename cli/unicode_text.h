#pragma once

#include <string>
#include <string_view>

// UTF-8 helpers for arguments and replies. The companion runs in the C locale
// and has no Unicode library, so these cover exactly what its texts need.
namespace unicode_text {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, so that later
// steps (lowercasing, JSON encoding) always see proper text.
std::string repairedUtf8(std::string_view bytes);

// Lowercased by the Unicode simple case mapping of each code point.
std::string lowercased(std::string_view text);

// Number of code points of well-formed UTF-8 text.
std::size_t codePointCount(std::string_view text);

// The text without the tab and Unicode space separators at both ends; line
// breaks are kept.
std::string trimmedBlanks(std::string_view text);

}  // namespace unicode_text
