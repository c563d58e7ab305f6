/*
 * Loads receipt test data from the fixtures directory: a sale read from JSON, the expected printer
 * bytes written in a small hex-and-text notation, and a message that locates where two byte
 * strings first differ. readFixtureFile is the single reader and throws if it cannot open a file.
 * GoldenReader holds the whole golden file as text and walks it with one cursor, m_at: bytes()
 * skips blanks and comments, then reads either a quoted string or one hex byte, until the text
 * runs out. Any malformed token throws std::runtime_error naming its line, so a bad golden file
 * fails the test instead of producing wrong expectations.
 */
#include "receipt_fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

QByteArray readFixtureFile(const QString& fileName)
{
    // RECEIPT_FIXTURES_DIR is a string literal macro, joined with the "/" literal at compile time.
    QFile file(QStringLiteral(RECEIPT_FIXTURES_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + fileName.toStdString());
    return file.readAll();
}

// The golden notation, read one token at a time.
class GoldenReader {
public:
    explicit GoldenReader(QString text) : m_text(std::move(text)) { }

    QByteArray bytes()
    {
        QByteArray result;
        // Returns false only at the end of the text; otherwise m_at is left on the first character
        // of a token.
        while (skipBlanksAndComments()) {
            if (m_text[m_at] == u'"')
                result += quoted();
            else
                result += hexByte();
        }
        return result;
    }

private:
    bool skipBlanksAndComments()
    {
        while (m_at < m_text.size()) {
            // A comment runs up to the newline, and the next pass of the loop skips that newline
            // as a blank.
            if (m_text[m_at] == u'#') {
                while (m_at < m_text.size() && m_text[m_at] != u'\n')
                    ++m_at;
            } else if (m_text[m_at].isSpace()) {
                ++m_at;
            } else {
                return true;
            }
        }
        return false;
    }

    char hexByte()
    {
        static const QString kHexDigits = QStringLiteral("0123456789abcdefABCDEF");
        const QString pair = m_text.mid(m_at, 2);
        // A pair must be followed by the end of the text, a blank or '#'. So "1b40" or "1b4"
        // written as one token fails rather than being read as two bytes or as one.
        const bool separated = m_at + 2 >= m_text.size() || m_text[m_at + 2].isSpace() || m_text[m_at + 2] == u'#';
        if (pair.size() != 2 || !kHexDigits.contains(pair[0]) || !kHexDigits.contains(pair[1]) || !separated)
            fail("a two-digit hex byte");
        m_at += 2;
        return char(pair.toInt(nullptr, 16));
    }

    QByteArray quoted()
    {
        QByteArray text;
        ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != u'"') {
            if (m_text[m_at] == u'\\')
                ++m_at;
            // A character above 0xFF cannot be stored as one byte. The same check catches a
            // backslash at the very end of the text.
            if (m_at >= m_text.size() || m_text[m_at].unicode() > 0xFF)
                fail("Latin-1 text");
            text += char(m_text[m_at].unicode());
            ++m_at;
        }
        if (m_at >= m_text.size())
            fail("a closing quote");
        ++m_at;
        // A '*' followed by digits repeats the text, so "x"*48 gives 48 x's. A '*' with no digits
        // gives a count of 0, which leaves the text empty.
        if (m_at < m_text.size() && m_text[m_at] == u'*') {
            const qsizetype start = ++m_at;
            while (m_at < m_text.size() && m_text[m_at].isDigit())
                ++m_at;
            text = text.repeated(m_text.mid(start, m_at - start).toInt());
        }
        return text;
    }

    [[noreturn]] void fail(const char* expected) const
    {
        // The reported line is the number of newlines before the cursor, plus one.
        const qsizetype line = m_text.left(m_at).count(u'\n') + 1;
        throw std::runtime_error("golden file line " + std::to_string(line) + ": expected " + expected);
    }

    QString m_text;
    qsizetype m_at = 0;
};

} // namespace

ReceiptFixture loadReceiptFixture(const QString& name)
{
    // Invalid JSON gives an empty object, so every field below falls back to an empty string,
    // zero, an empty list or an invalid date instead of throwing.
    const QJsonObject fields = QJsonDocument::fromJson(readFixtureFile(name + QStringLiteral(".json"))).object();
    ReceiptFixture fixture;
    fixture.sale.storeName = fields.value(QStringLiteral("storeName")).toString();
    fixture.sale.cashier = fields.value(QStringLiteral("cashier")).toString();
    fixture.sale.date = QDateTime::fromString(fields.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // Numbers keep their kind: a whole number stays an integer, as the sale data carries it.
    fixture.sale.items = fields.value(QStringLiteral("items")).toVariant().toList();
    fixture.sale.reference = fields.value(QStringLiteral("reference")).toString();
    fixture.sale.total = fields.value(QStringLiteral("total")).toDouble();
    fixture.sale.token = fields.value(QStringLiteral("token")).toString();
    fixture.netAmount = fields.value(QStringLiteral("netAmount")).toDouble();
    return fixture;
}

QByteArray loadGoldenBytes(const QString& fileName)
{
    return GoldenReader(QString::fromUtf8(readFixtureFile(fileName))).bytes();
}

QString firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    qsizetype at = 0;
    // Stops at the first mismatch. If one string is a prefix of the other, at ends at the shorter
    // length.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const auto around = [at](const QByteArray& bytes) {
        // Shows 40 bytes starting 12 before the difference: at offset 100 that is bytes 88 to 127.
        // Near the start, the window begins at 0.
        const qsizetype from = std::max<qsizetype>(0, at - 12);
        return QString::fromLatin1(bytes.mid(from, 40).toHex(' '));
    };
    return QStringLiteral("bytes differ at offset %1 (sizes %2 and %3)\n  actual:   %4\n  expected: %5")
        .arg(at)
        .arg(actual.size())
        .arg(expected.size())
        .arg(around(actual), around(expected));
}
