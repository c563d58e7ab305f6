/*
 * Counts code points by decoding each UTF-8 sequence from its lead byte and continuation bytes,
 * returning none at the first malformed one.
 */
#include "utf8_text.h"

std::optional<std::size_t> utf8_length(const std::string& text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code_point = 0;
        if (lead < 0x80) {
            code_point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code_point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code_point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code_point = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // The lead byte must be followed by extra more bytes. With text of size 2, i = 0 and extra
        // = 2, the check 2 <= 2 rejects the sequence as cut off.
        if (text.size() - i <= extra)
            return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        const bool over_long = (extra == 2 && code_point < 0x800) || (extra == 3 && code_point < 0x10000);
        // A 0xF4 lead can decode up to 0x13FFFF, so the upper bound still has to be checked here.
        if (over_long || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
            return std::nullopt;
        i += extra + 1;
    }
    return characters;
}
