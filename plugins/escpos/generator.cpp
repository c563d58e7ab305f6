/*
 * Turns a ticket into ESC/POS command bytes appended to one buffer. Each printed line sets an
 * absolute position, sends only the style commands that differ from m_current, cancels Kanji mode
 * (FS .) so each byte prints as one character, and then sends the text encoded by encodeLatin1.
 * Rows split the line into twelfths; each cell's text is cut into pieces that fit its column, and
 * the row takes as many lines as its longest cell needs. m_current has to mirror the printer's
 * modes, and only reset and applyStyle change it.
 */
#include "escpos/generator.h"

#include "escpos/latin1.h"

#include <algorithm>

namespace escpos {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;

// Room left free before the end of a column, in dots.
constexpr int kColumnGap = 5;
constexpr int kTwelfths = 12;

char alignmentCode(Align align)
{
    switch (align) {
    case Align::Left:
        return '0';
    case Align::Center:
        return '1';
    case Align::Right:
        return '2';
    }
    return '0';
}

// Maps a size factor to the 0 to 7 field of GS !; 0 clamps to 0 and 9 to 7.
char multiplier(int value)
{
    return static_cast<char>(std::clamp(value, 1, 8) - 1);
}

// Where one cell of a row lies on the line, in dots.
struct CellGeometry {
    int start;
    int end;
    int characterWidth;

    [[nodiscard]] int room() const
    {
        return end - kColumnGap - start;
    }
    // Never less than one, so even a too-wide character makes progress: room 90 with 12-dot
    // characters gives 7.
    [[nodiscard]] int capacity() const
    {
        return std::max(1, room() / characterWidth);
    }

    // Start 0, end 143, 12-dot characters, 3 of them: Right gives 143-5-36 = 102, Center gives
    // 0+69-18 = 51.
    [[nodiscard]] int position(Align align, std::size_t characters) const
    {
        const int textWidth = static_cast<int>(characters) * characterWidth;
        switch (align) {
        case Align::Left:
            break;
        case Align::Right:
            return std::max(0, end - kColumnGap - textWidth);
        case Align::Center:
            return std::max(0, start + room() / 2 - textWidth / 2);
        }
        return start;
    }
};

} // namespace

Generator::Generator(Paper paper) : m_paper(paper) { }

void Generator::reset()
{
    m_bytes += {ESC, '@'};
    m_current = TextStyle{};
}

void Generator::text(std::string_view utf8, const TextStyle& style)
{
    setPosition(0);
    applyStyle(style);
    m_bytes += {FS, '.'};
    m_bytes += encodeLatin1(utf8);
    m_bytes += LF;
}

void Generator::row(const std::vector<Cell>& cells)
{
    // 576 dots give 48 per twelfth.
    const int dotsPerTwelfth = m_paper.dotsPerLine / kTwelfths;
    std::vector<CellGeometry> geometry;
    std::vector<std::string> pending;
    int twelfths = 0;
    for (const Cell& cell : cells) {
        // Later cells begin on the dot where the previous one ends: widths 8 and 4 give cells
        // 0..383 and 383..575.
        const int start = twelfths == 0 ? 0 : twelfths * dotsPerTwelfth - 1;
        twelfths += cell.width;
        geometry.push_back({start, twelfths * dotsPerTwelfth - 1, characterWidth(cell.style)});
        pending.push_back(encodeLatin1(cell.text));
    }

    bool more = true;
    // Each pass prints one line with a piece of every cell, empty pieces included, and repeats
    // while any cell still has text.
    while (more) {
        more = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto capacity = static_cast<std::size_t>(geometry[i].capacity());
            const std::string piece = pending[i].substr(0, capacity);
            pending[i].erase(0, piece.size());
            more = more || !pending[i].empty();

            setPosition(geometry[i].position(cells[i].style.align, piece.size()));
            applyStyle(cells[i].style);
            m_bytes += {FS, '.'};
            m_bytes += piece;
        }
        m_bytes += LF;
    }
}

void Generator::rule(char character)
{
    // Counts by the font last sent, font A when none was; text's default style leaves that font
    // unchanged.
    const int count = charactersPerLine(m_current.font.value_or(Font::A));
    text(std::string(static_cast<std::size_t>(count), character));
}

void Generator::feed(int lines)
{
    m_bytes += {ESC, 'd', static_cast<char>(std::clamp(lines, 0, 255))};
}

void Generator::cut()
{
    // Five line feeds carry the last printed line past the cutter before GS V 0 cuts.
    m_bytes += std::string(5, LF);
    m_bytes += {GS, 'V', '0'};
}

void Generator::applyStyle(const TextStyle& style)
{
    if (style.align != m_current.align)
        m_bytes += {ESC, 'a', alignmentCode(style.align)};
    if (style.bold != m_current.bold)
        m_bytes += {ESC, 'E', style.bold ? '\1' : '\0'};
    // An unset font sends nothing, but m_current still takes the whole style, so afterwards the
    // font counts as unset and the next set font is always sent.
    if (style.font && style.font != m_current.font)
        m_bytes += {ESC, 'M', *style.font == Font::B ? '\1' : '\0'};
    // Width goes in the high nibble and height in the low one: width 2, height 3 gives 1*16+2 =
    // 18.
    if (style.height != m_current.height || style.width != m_current.width)
        m_bytes += {GS, '!', static_cast<char>(multiplier(style.width) * 16 + multiplier(style.height))};
    m_current = style;
}

void Generator::setPosition(int dot)
{
    // The dot position goes low byte first: 300 gives 0x2C, 0x01.
    m_bytes += {ESC, '$', static_cast<char>(dot & 0xFF), static_cast<char>((dot >> 8) & 0xFF)};
}

int Generator::charactersPerLine(Font font) const
{
    return font == Font::B ? m_paper.charactersPerLineFontB : m_paper.charactersPerLineFontA;
}

int Generator::characterWidth(const TextStyle& style) const
{
    // Font A on 576 dots gives 12 dots per character, 24 at double width; font B gives 9.
    return m_paper.dotsPerLine / charactersPerLine(style.font.value_or(Font::A)) * std::clamp(style.width, 1, 8);
}

} // namespace escpos
