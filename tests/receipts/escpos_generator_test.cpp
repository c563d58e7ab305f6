// Our ESC/POS generator: text encoding, style changes, row geometry, rules, feed and cut.

#include <escpos/generator.h>
#include <escpos/latin1.h>

#include <QTest>

using escpos::Align;
using escpos::Cell;
using escpos::Font;
using escpos::Generator;
using escpos::TextStyle;

namespace {

// Builds expected bytes from hex text; QByteArray::fromHex skips characters that are not hex
// digits, so the spaces grouping each command in the expected strings are ignored.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Exposes the generator's accumulated std::string output as a QByteArray, so it compares directly
// with the hex-built expectations.
QByteArray bytesOf(const Generator& generator)
{
    return QByteArray::fromStdString(generator.bytes());
}

// Shared styles for the cases. kPlain is the default style, and kRight and kCentre differ from it
// only in alignment. The last two numbers are size factors; the row named double width sets the
// last one to 2.
constexpr TextStyle kPlain{};
constexpr TextStyle kRight{Align::Right, false, std::nullopt, 1, 1};
constexpr TextStyle kCentre{Align::Center, false, std::nullopt, 1, 1};

} // namespace

// Registers the cell list as a metatype, which QTest needs before addColumn in rowPlacesCells_data
// can use it as a column type.
Q_DECLARE_METATYPE(std::vector<Cell>)

class EscposGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void encodesLatin1_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << QByteArray("Rice 5kg") << QByteArray("Rice 5kg");
        QTest::newRow("latin-1 letters") << QByteArray("Zoë café") << hex("5a6feb20636166e9");
        QTest::newRow("no-break space stays") << QByteArray("a\u00a0b") << hex("61a062");
        // The curly apostrophe, acute accent, right guillemet and bullet come out as plain ASCII
        // lookalikes, even though the acute accent and the guillemet are themselves in Latin-1.
        QTest::newRow("typographic forms") << QByteArray("\u2019\u00b4\u00bb\u2022") << QByteArray("'\'\".");
        // Tab, newline, carriage return and escape each become one space, so text cannot carry a
        // printer command; the character after the escape stays as printed text.
        QTest::newRow("C0 controls are blanks") << QByteArray("a\tb\nc\rd\x1b@") << QByteArray("a b c d @");
        // The length argument keeps the embedded NUL, which would otherwise end the literal after
        // the 'a'.
        QTest::newRow("NUL is a blank") << QByteArray("a\0b", 3) << QByteArray("a b");
        // The literal is split so the hex escape stops at 7f instead of taking the following b as
        // another hex digit. DEL and the three C1 controls each give one space.
        QTest::newRow("DEL and C1 are blanks") << QByteArray("a\x7f"
                                                             "b\u0085c\u009b\u009f")
                                               << QByteArray("a b c  ");
        // Each character beyond Latin-1 becomes a single question mark, whether its UTF-8 form is
        // two, three or four bytes long.
        QTest::newRow("outside latin-1") << QByteArray("\u20ac \u7c73 \U0001f379") << QByteArray("? ? ?");
        // Split for the same hex-escape reason. An invalid lead byte gives one question mark, and
        // decoding resumes at the next byte.
        QTest::newRow("malformed lead byte") << QByteArray("a\xff"
                                                           "b")
                                             << QByteArray("a?b");
        // An overlong form and an encoded surrogate are each rejected as a whole sequence with one
        // question mark. The truncated sequence below gives one per leftover byte.
        QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QByteArray("?");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("?");
        QTest::newRow("cut short") << QByteArray("a\xe2\x82") << QByteArray("a??");
    }

    // Each data row runs through encodeLatin1 alone, with no generator commands around the text.
    void encodesLatin1()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(escpos::encodeLatin1(utf8.toStdString())), expected);
    }

    // Every line starts with the same leading command and ends with a line feed, and between them
    // only the settings that differ from the previous line are sent. Line B changes just the size.
    // Line C repeats B's style and sends nothing extra. Line D changes alignment, bold, font and
    // size.
    void textSendsOnlyTheStyleChanges()
    {
        Generator generator;
        generator.text("A", {Align::Center, true, std::nullopt, 2, 2});
        generator.text("B", {Align::Center, true, std::nullopt, 1, 1});
        generator.text("C", {Align::Center, true, std::nullopt, 1, 1});
        generator.text("D", {Align::Right, false, Font::B, 2, 1});
        QCOMPARE(bytesOf(generator), hex("1b240000 1b6131 1b4501 1d2111 1c2e 41 0a"
                                         "1b240000 1d2100 1c2e 42 0a"
                                         "1b240000 1c2e 43 0a"
                                         "1b240000 1b6132 1b4500 1b4d01 1d2101 1c2e 44 0a"));
    }

    // A style without a font leaves the printer's font as it is: only a reset ends font B.
    void fontStaysUntilReset()
    {
        Generator generator;
        generator.text("B", {Align::Left, false, Font::B, 1, 1});
        generator.text("plain", kPlain);
        generator.reset();
        generator.text("A", {Align::Left, false, Font::A, 1, 1});
        QCOMPARE(bytesOf(generator), hex("1b240000 1b4d01 1c2e 42 0a"
                                         "1b240000 1c2e 706c61696e 0a"
                                         "1b40"
                                         "1b240000 1b4d00 1c2e 41 0a"));
    }

    // After reset the generator treats the printer as back at its defaults, so the second centred
    // line sends the alignment again even though its style is unchanged.
    void resetForgetsTheSentStyle()
    {
        Generator generator;
        generator.text("x", kCentre);
        generator.reset();
        generator.text("x", kCentre);
        QCOMPARE(bytesOf(generator), hex("1b240000 1b6131 1c2e 78 0a 1b40 1b240000 1b6131 1c2e 78 0a"));
    }

    void rowPlacesCells_data()
    {
        QTest::addColumn<std::vector<Cell>>("cells");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("left 8, right 4") << std::vector<Cell>{{"Item", 8, kPlain}, {"N3,000.00", 4, kRight}}
                                         << hex("1b240000 1c2e 4974656d 1b24ce01 1b6132 1c2e 4e332c3030302e3030 0a");
        // The second column runs from dot 383 to 575: its middle, less half of 24 dots, is 464.
        QTest::newRow("centred in the second column") << std::vector<Cell>{{"", 8, kPlain}, {"AB", 4, kCentre}}
                                                      << hex("1b240000 1c2e 1b24d001 1b6131 1c2e 4142 0a");
        // Cell widths add up to 12 in every row here. Three cells of 4 start at 0, 191 and 383
        // dots, which are a third and two thirds of the way across the line.
        QTest::newRow("three columns start at 0, 191 and 383")
            << std::vector<Cell>{{"a", 4, kPlain}, {"b", 4, kPlain}, {"c", 4, kPlain}}
            << hex("1b240000 1c2e 61 1b24bf00 1c2e 62 1b247f01 1c2e 63 0a");
        // Five characters at double width take 120 dots rather than 60, and the right cell is
        // placed for that width.
        QTest::newRow("double width takes 24 dots a character")
            << std::vector<Cell>{{"", 8, kPlain}, {"N1.00", 4, {Align::Right, false, std::nullopt, 1, 2}}}
            << hex("1b240000 1c2e 1b24c201 1b6132 1d2110 1c2e 4e312e3030 0a");
        // Of the forty x's at 12 dots each, 31 fit in the first column's 383 dots. The other 9 go
        // on a second line, which repeats the right cell's commands with no text.
        QTest::newRow("a long left cell goes on below, the other cell empty")
            << std::vector<Cell>{{std::string(40, 'x'), 8, kPlain}, {"N1", 4, kRight}}
            << hex(("1b240000 1c2e " + QByteArray(31, 'x').toHex() +
                    " 1b242202 1b6132 1c2e 4e31 0a"
                    "1b240000 1b6130 1c2e " +
                    QByteArray(9, 'x').toHex() + " 1b243a02 1b6132 1c2e 0a")
                       .constData());
        // Font B: 9 dots a character, so 42 fit in the first column.
        QTest::newRow("font B fits more")
            << std::vector<Cell>{{std::string(43, 'y'), 8, {Align::Left, false, Font::B, 1, 1}}, {"", 4, kPlain}}
            << hex(("1b240000 1b4d01 1c2e " + QByteArray(42, 'y').toHex() +
                    " 1b247f01 1c2e 0a"
                    "1b240000 1b4d01 1c2e 79 1b247f01 1c2e 0a")
                       .constData());
    }

    // Compares hex renderings, so a failing row prints both byte strings readably instead of as
    // raw binary.
    void rowPlacesCells()
    {
        QFETCH(std::vector<Cell>, cells);
        QFETCH(QByteArray, expected);
        Generator generator;
        generator.row(cells);
        QCOMPARE(bytesOf(generator).toHex(' '), expected.toHex(' '));
    }

    // With no argument, rule draws '-'. The first rule uses font A: 48 characters at 12 dots. The
    // second rule still runs in font B, left on by the line before it, and draws 64 characters at
    // 9 dots; both rules come to 576 dots.
    void ruleFillsTheLineInTheCurrentFont()
    {
        Generator generator;
        generator.rule('=');
        generator.text("b", {Align::Left, false, Font::B, 1, 1});
        generator.rule();
        QCOMPARE(bytesOf(generator), hex("1b240000 1c2e") + QByteArray(48, '=') + hex("0a 1b240000 1b4d01 1c2e 62 0a") +
                                         hex("1b240000 1c2e") + QByteArray(64, '-') + hex("0a"));
    }

    // feed and cut append to the same buffer in call order, so the feed bytes come before the cut
    // bytes.
    void feedAndCut()
    {
        Generator generator;
        generator.feed(3);
        generator.cut();
        QCOMPARE(bytesOf(generator), hex("1b6403 0a0a0a0a0a 1d5630"));
    }
};

QTEST_APPLESS_MAIN(EscposGeneratorTest)
#include "escpos_generator_test.moc"
