/*
 * Converts UTF-8 to one printer byte per character. A strict decoder takes one code point at a
 * time from the front of the input, and a mapping turns each into a single byte. Each malformed
 * sequence yields one '?' and consumes at least one byte, so the loop always ends.
 */
#include "escpos/latin1.h"

#include <cstdint>

namespace escpos {
namespace {

constexpr char kUnknown = '?';

// One code point from the front of text; false when the bytes there are not UTF-8.
bool nextCodePoint(std::string_view& text, char32_t& codePoint)
{
    // Only called on non-empty text.
    const auto lead = static_cast<std::uint8_t>(text.front());
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        codePoint = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        codePoint = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        codePoint = lead & 0x07;
        length = 4;
    } else {
        text.remove_prefix(1);
        return false;
    }
    // A sequence cut short at the end drops only its lead byte; the continuation bytes left behind
    // each become '?' on later calls.
    if (text.size() < length) {
        text.remove_prefix(1);
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            // Stops before the byte that is not a continuation, so that byte is decoded next: C3
            // 41 gives '?' then 'A'.
            text.remove_prefix(i);
            return false;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    text.remove_prefix(length);
    // Rejects overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0 but needs at
    // least 0x80, so it gives '?'.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return codePoint >= kSmallest[length] && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
}

char latin1Byte(char32_t codePoint)
{
    switch (codePoint) {
    case U'\u2019': // right single quotation mark
    case U'\u00B4': // acute accent
        return '\'';
    case U'\u00BB': // right-pointing double angle quotation mark
        return '"';
    case U'\u2022': // bullet
        return '.';
    default:
        break;
    }
    // C0 and C1 controls and DEL become blanks, tab and newline included.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
        return ' ';
    if (codePoint <= 0xFF)
        return static_cast<char>(codePoint);
    return kUnknown;
}

} // namespace

std::string encodeLatin1(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t codePoint = 0;
        bytes.push_back(nextCodePoint(utf8, codePoint) ? latin1Byte(codePoint) : kUnknown);
    }
    return bytes;
}

} // namespace escpos
