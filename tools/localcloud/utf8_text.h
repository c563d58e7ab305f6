#pragma once

#include <cstddef>
#include <optional>
#include <string>

// How many characters (code points) the UTF-8 text holds; none when the bytes are not well-formed UTF-8
// (a stray continuation byte, a cut-off sequence, an over-long form, a surrogate, beyond U+10FFFF).
std::optional<std::size_t> utf8_length(const std::string& text);
