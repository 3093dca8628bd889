/*
 * Provides UTF-8 helpers built on one decoder. forEachCodePoint walks the text and calls decodeAt
 * at each offset. An ill-formed byte becomes U+FFFD with length 1, so the walk always advances and
 * never reads past the end. The public functions are visitors over this walk that validate,
 * repair, lowercase, count code points or trim blanks.
 */
#include "unicode_text.h"

#include <locale.h>
#include <wctype.h>
#include <algorithm>
#include <array>
#include <optional>

namespace unicode_text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// Decodes the sequence at `at`; absent when it is ill-formed.
std::optional<Decoded> decodeAt(std::string_view bytes, std::size_t at) {
    // Casting to unsigned makes bytes of 0x80 and above compare as positive values.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // Lead patterns are 110xxxxx, 1110xxxx and 11110xxx. A continuation byte (10xxxxxx) or 0xF8
    // and above cannot start a sequence.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is ill-formed.
    if (at + length > bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // For "é" (C3 A9): 0x03 << 6 | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms; C0 80 decodes to 0, which is below 0x80. Surrogates and
    // values above U+10FFFF are rejected as well.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

void appendUtf8(std::string& out, char32_t codePoint) {
    // The number of bytes follows the value's range; 0xE9 becomes C3 A9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Case mapping beyond ASCII needs a UTF-8 character type; C.UTF-8 is built
// into the C library, so this costs no file access.
char32_t lowercasedCodePoint(char32_t codePoint) {
    if (codePoint < 0x80) {
        return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + ('a' - 'A') : codePoint;
    }
    // The locale is created once and kept for the process. If C.UTF-8 is unavailable, non-ASCII
    // code points stay unchanged.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) {
        return codePoint;
    }
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(codePoint), utf8));
}

bool isBlank(char32_t codePoint) {
    // Tab, space, no-break space and the other listed separators, plus U+2000 to U+200A. Line
    // breaks are not blanks.
    static constexpr std::array<char32_t, 7> kSeparators = {0x0009, 0x0020, 0x00A0, 0x1680, 0x202F, 0x205F, 0x3000};
    if (codePoint >= 0x2000 && codePoint <= 0x200A) {
        return true;
    }
    for (char32_t separator : kSeparators) {
        if (codePoint == separator) {
            return true;
        }
    }
    return false;
}

template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = decodeAt(text, at);
        // A failed decode steps one byte, so each bad byte becomes its own U+FFFD.
        const Decoded step = decoded.value_or(Decoded{kReplacement, 1});
        visit(step.codePoint, at, step.length, decoded.has_value());
        at += step.length;
    }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    bool valid = true;
    forEachCodePoint(bytes, [&](char32_t, std::size_t, std::size_t, bool wellFormed) { valid = valid && wellFormed; });
    return valid;
}

std::string repairedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Well-formed text passes through unchanged, and each bad byte becomes EF BF BD: "a\xFFb"
    // turns into "a\xEF\xBF\xBDb".
    forEachCodePoint(bytes, [&](char32_t codePoint, std::size_t, std::size_t, bool) { appendUtf8(out, codePoint); });
    return out;
}

std::string lowercased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Bad bytes are replaced with U+FFFD here as well, so the result is always well-formed.
    forEachCodePoint(text, [&](char32_t codePoint, std::size_t, std::size_t, bool) {
        appendUtf8(out, lowercasedCodePoint(codePoint));
    });
    return out;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    // Each bad byte counts as one code point.
    forEachCodePoint(text, [&](char32_t, std::size_t, std::size_t, bool) { ++count; });
    return count;
}

std::string trimmedBlanks(std::string_view text) {
    // begin starts past the end and end at 0, so text with no non-blank code point gives an empty
    // string. For "  hi ", begin is 2 and end is 4, giving "hi"; blanks inside the text are kept.
    std::size_t begin = text.size();
    std::size_t end = 0;
    forEachCodePoint(text, [&](char32_t codePoint, std::size_t at, std::size_t length, bool) {
        if (isBlank(codePoint)) {
            return;
        }
        begin = std::min(begin, at);
        end = at + length;
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace unicode_text
