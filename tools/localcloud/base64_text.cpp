/*
 * Encodes and decodes standard Base64 by moving 24-bit groups. Encoding packs three bytes into a
 * group and emits four six-bit indices into the alphabet. Decoding maps each character back
 * through sextet and unpacks the group into bytes, with padding allowed only in the final four
 * characters.
 */
#include "base64_text.h"

#include <algorithm>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64_encode(const std::string& bytes)
{
    std::string text;
    // Reserves four characters for each started group of three bytes: 5 bytes give (7 / 3) * 4 =
    // 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        unsigned int group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text.push_back(k <= count ? alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=');
    }
    return text;
}

std::optional<std::string> base64_decode(const std::string& text)
{
    // Empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last quartet. An "=" anywhere else reaches sextet and fails,
        // and so does "ab=c", because its third character is decoded.
        const std::size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        unsigned int group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padded positions add zero bits, and the loop below emits 3 - padding bytes.
            const int value = k >= 4 - padding ? 0 : sextet(text[i + k]);
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | static_cast<unsigned int>(value);
        }
        for (std::size_t k = 0; k < 3 - padding; ++k)
            bytes.push_back(static_cast<char>((group >> (16 - 8 * k)) & 0xff));
    }
    return bytes;
}
