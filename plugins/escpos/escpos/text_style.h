#pragma once

#include <optional>

namespace escpos {

enum class Align { Left, Center, Right };
enum class Font { A, B };

struct TextStyle {
    Align align = Align::Left;
    bool bold = false;
    // Unset leaves the printer's font as it is.
    std::optional<Font> font;
    int height = 1; // 1 to 8
    int width = 1; // 1 to 8

    bool operator==(const TextStyle&) const = default;
};

} // namespace escpos
