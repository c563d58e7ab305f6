// How the local cloud reads an imported product file: quoting, line ends, a byte-order mark
// and files that are broken or hostile.

#include "csv_text.h"

#include <QTest>

using Rows = std::vector<std::vector<std::string>>;
// Registering Rows lets QTest use it as a data column and compare it with QCOMPARE.
Q_DECLARE_METATYPE(Rows)

class CsvTextTest : public QObject {
    Q_OBJECT

private slots:
    void parsesRows_data();
    void parsesRows();
    void stopsAfterTheRowLimit();
    void survivesHostileInput();
};

void CsvTextTest::parsesRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("plain") << QByteArray("name,price\nRice,8500\n") << Rows{{"name", "price"}, {"Rice", "8500"}};
    QTest::newRow("no final line end") << QByteArray("name,price\nRice,8500")
                                       << Rows{{"name", "price"}, {"Rice", "8500"}};
    QTest::newRow("CRLF") << QByteArray("name,price\r\nRice,8500\r\n") << Rows{{"name", "price"}, {"Rice", "8500"}};
    // A lone CR ends a row just as LF and CRLF do.
    QTest::newRow("lone CR") << QByteArray("name,price\rRice,8500\r") << Rows{{"name", "price"}, {"Rice", "8500"}};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFname,price\nRice,1\n")
                                     << Rows{{"name", "price"}, {"Rice", "1"}};
    // The mark is stripped only at the very start of the input; later, its three bytes stay in the
    // field.
    QTest::newRow("mark only at the start") << QByteArray("a\n\xEF\xBB\xBF"
                                                          "b\n")
                                            << Rows{{"a"},
                                                    {"\xEF\xBB\xBF"
                                                     "b"}};
    QTest::newRow("quoted comma") << QByteArray("\"Oil, 1L\",2600\n") << Rows{{"Oil, 1L", "2600"}};
    QTest::newRow("doubled quote") << QByteArray("\"5\"\" pan\",1\n") << Rows{{"5\" pan", "1"}};
    // A line break inside quotes stays in the field exactly as written, CR included.
    QTest::newRow("line break in quotes") << QByteArray("\"two\r\nlines\",1\n") << Rows{{"two\r\nlines", "1"}};
    QTest::newRow("empty quoted field") << QByteArray("\"\",1\n") << Rows{{"", "1"}};
    QTest::newRow("empty fields kept") << QByteArray("a,,c,\n") << Rows{{"a", "", "c", ""}};
    // Empty lines, including a bare CRLF, produce no row.
    QTest::newRow("blank lines skipped") << QByteArray("\n\na,1\n\r\n\nb,2\n") << Rows{{"a", "1"}, {"b", "2"}};
    QTest::newRow("ragged rows") << QByteArray("a,b,c\nd\n") << Rows{{"a", "b", "c"}, {"d"}};
    // An unclosed quote swallows the rest of the input, line ends included, into one field.
    QTest::newRow("unclosed quote runs to the end") << QByteArray("a,\"b\nc,d\n") << Rows{{"a", "b\nc,d\n"}};
    // Quotes inside an unquoted field are dropped and the text around them is joined.
    QTest::newRow("quote inside a field") << QByteArray("ab\"c\"d,1\n") << Rows{{"abcd", "1"}};
    QTest::newRow("empty file") << QByteArray("") << Rows{};
    QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << Rows{};
    // The explicit length keeps the NUL byte in the QByteArray; without it the string would end at
    // the NUL.
    QTest::newRow("NUL bytes stay data") << QByteArray("a\0b,1\n", 6) << Rows{{std::string("a\0b", 3), "1"}};
}

void CsvTextTest::parsesRows()
{
    QFETCH(QByteArray, text);
    QFETCH(Rows, rows);
    QCOMPARE(parse_csv(text.toStdString()), rows);
}

void CsvTextTest::stopsAfterTheRowLimit()
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "row" + std::to_string(i) + ",1\n";
    // The second argument caps the row count: after 10 rows the parse stops, so the last row kept
    // is "row9".
    const Rows rows = parse_csv(text, 10);
    QCOMPARE(rows.size(), std::size_t(10));
    QCOMPARE(rows.back().front(), std::string("row9"));
}

// Large and odd input reads in one pass without trouble.
void CsvTextTest::survivesHostileInput()
{
    const std::string quotes(1'000'000, '"');
    // A million quote characters still make a single row.
    QCOMPARE(parse_csv(quotes).size(), std::size_t(1));
    const std::string commas(1'000'000, ',');
    // N commas with nothing between them give N + 1 empty fields in one row.
    QCOMPARE(parse_csv(commas).front().size(), std::size_t(1'000'001));
    std::string binary;
    for (int i = 0; i < 1'000'000; ++i)
        binary.push_back(static_cast<char>(i * 131 % 256));
    QVERIFY(!parse_csv(binary).empty());
}

QTEST_APPLESS_MAIN(CsvTextTest)
#include "csv_text_test.moc"
