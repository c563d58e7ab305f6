#pragma once

#include "escpos/text_style.h"

#include <string>
#include <string_view>
#include <vector>

namespace escpos {

// The paper a ticket is built for.
struct Paper {
    int dotsPerLine;
    int charactersPerLineFontA;
    int charactersPerLineFontB;
};

inline constexpr Paper kPaper80mm{576, 48, 64};

// One cell of a row: its text (UTF-8), its width in twelfths of the line and its style.
struct Cell {
    std::string text;
    int width;
    TextStyle style;
};

// Builds the ESC/POS bytes of one ticket. Styles are sent only where they differ from the
// style the generator last sent; text is encoded with encodeLatin1.
class Generator {
public:
    explicit Generator(Paper paper = kPaper80mm);

    // ESC @: the printer back to its power-on modes, which is what a new generator assumes.
    void reset();
    // One line of text.
    void text(std::string_view utf8, const TextStyle& style = {});
    // Cells side by side on one line; a cell's text that does not fit goes on in the same cell
    // of further lines. The widths add up to 12.
    void row(const std::vector<Cell>& cells);
    // A full line of one character in the plain style.
    void rule(char character = '-');
    void feed(int lines);
    // Feeds the paper past the cutter, then a full cut.
    void cut();

    [[nodiscard]] const std::string& bytes() const
    {
        return m_bytes;
    }

private:
    void applyStyle(const TextStyle& style);
    void setPosition(int dot);
    [[nodiscard]] int charactersPerLine(Font font) const;
    [[nodiscard]] int characterWidth(const TextStyle& style) const;

    Paper m_paper;
    TextStyle m_current;
    std::string m_bytes;
};

} // namespace escpos
