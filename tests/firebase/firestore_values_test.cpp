// Firestore value forms that the emulator never sends back but the service may.
#include "firebase/field_value.h"
#include "firebase/firestore_values.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPoint>
#include <QTest>

#include <cmath>
#include <limits>

using namespace firebase;

class FirestoreValuesTest : public QObject {
    Q_OBJECT

private slots:
    void timestamps_data();
    void timestamps();
    void specialDoubles();
    void emptyContainersWithoutTheirKey();
    void unsupportedValuesAreRefused_data();
    void unsupportedValuesAreRefused();
};

// Each row pairs the text of a timestampValue with the UTC instant it must decode to. An invalid
// QDateTime marks text that the decoder must refuse.
void FirestoreValuesTest::timestamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDate day(2024, 3, 10);
    QTest::newRow("no fraction") << "2024-03-10T08:15:30Z" << QDateTime(day, QTime(8, 15, 30), Qt::UTC);
    QTest::newRow("one digit") << "2024-03-10T08:15:30.5Z" << QDateTime(day, QTime(8, 15, 30, 500), Qt::UTC);
    // QTime holds whole milliseconds, so .123456 must come out as 123 ms.
    QTest::newRow("microseconds") << "2024-03-10T08:15:30.123456Z" << QDateTime(day, QTime(8, 15, 30, 123), Qt::UTC);
    // .999999999 must become 999 ms. Rounding would carry it to 08:15:31.000.
    QTest::newRow("nanoseconds, cut not rounded")
        << "2024-03-10T08:15:30.999999999Z" << QDateTime(day, QTime(8, 15, 30, 999), Qt::UTC);
    // 09:15:30+01:00 is 08:15:30 UTC. The next row likewise adds five hours to 03:15:30.250-05:00.
    QTest::newRow("positive offset") << "2024-03-10T09:15:30+01:00" << QDateTime(day, QTime(8, 15, 30), Qt::UTC);
    QTest::newRow("negative offset") << "2024-03-10T03:15:30.250-05:00"
                                     << QDateTime(day, QTime(8, 15, 30, 250), Qt::UTC);
    // Ten fraction digits go beyond nanoseconds and must be refused. So must text with no zone,
    // and February 30.
    QTest::newRow("ten digits") << "2024-03-10T08:15:30.1234567890Z" << QDateTime();
    QTest::newRow("no zone") << "2024-03-10T08:15:30" << QDateTime();
    QTest::newRow("impossible date") << "2024-02-30T08:15:30Z" << QDateTime();
}

void FirestoreValuesTest::timestamps()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    // Wraps the text in the JSON object form of a Firestore value, keyed by its type.
    const QVariant decoded = decodeValue(QJsonObject{{QStringLiteral("timestampValue"), text}});
    // For refusal rows only the invalid variant is checked.
    if (!expected.isValid()) {
        QVERIFY(!decoded.isValid());
        return;
    }
    // Type and zone are checked apart from the value because QDateTime equality compares instants:
    // a local-time result at the same moment would still pass the second comparison.
    QCOMPARE(decoded.metaType(), QMetaType::fromType<QDateTime>());
    QCOMPARE(decoded.toDateTime(), expected);
    QCOMPARE(decoded.toDateTime().timeSpec(), Qt::UTC);
}

void FirestoreValuesTest::specialDoubles()
{
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN never compares equal to itself, so it is checked with isnan rather than QCOMPARE.
    QVERIFY(std::isnan(decodeValue(QJsonObject{{QStringLiteral("doubleValue"), QStringLiteral("NaN")}}).toDouble()));
    QCOMPARE(decodeValue(QJsonObject{{QStringLiteral("doubleValue"), QStringLiteral("Infinity")}}).toDouble(),
             infinity);
    QCOMPARE(decodeValue(QJsonObject{{QStringLiteral("doubleValue"), QStringLiteral("-Infinity")}}).toDouble(),
             -infinity);
    // Encoding must write non-finite doubles as the same strings the decoder reads, since JSON
    // numbers cannot hold them.
    QCOMPARE(encodeValue(-infinity).value(),
             QJsonObject({{QStringLiteral("doubleValue"), QStringLiteral("-Infinity")}}));
    QCOMPARE(encodeValue(std::nan("")).value(), QJsonObject({{QStringLiteral("doubleValue"), QStringLiteral("NaN")}}));
}

void FirestoreValuesTest::emptyContainersWithoutTheirKey()
{
    // A mapValue with no "fields" key and an arrayValue with no "values" key must still decode to
    // empty containers of the right type, not to an invalid variant.
    const QVariant map = decodeValue(QJsonObject{{QStringLiteral("mapValue"), QJsonObject{}}});
    QCOMPARE(map.metaType(), QMetaType::fromType<QVariantMap>());
    QVERIFY(map.toMap().isEmpty());
    const QVariant array = decodeValue(QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{}}});
    QCOMPARE(array.metaType(), QMetaType::fromType<QVariantList>());
    QVERIFY(array.toList().isEmpty());
}

void FirestoreValuesTest::unsupportedValuesAreRefused_data()
{
    QTest::addColumn<QVariant>("value");

    // Every row must make encodeValue fail with INVALID_ARGUMENT and a non-empty message.
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    // The largest quint64 does not fit the signed 64-bit range of an integer value.
    QTest::newRow("integer beyond int64") << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("invalid date") << QVariant(QDateTime());
    // A server timestamp encoded as a bare value, outside a write, is refused.
    QTest::newRow("server timestamp outside a write") << FieldValue::serverTimestamp();
    // One value that cannot be encoded inside a list must fail the whole encode.
    QTest::newRow("inside a list") << QVariant(QVariantList{1, QVariant(QPoint(1, 2))});
}

void FirestoreValuesTest::unsupportedValuesAreRefused()
{
    QFETCH(QVariant, value);
    const auto encoded = encodeValue(value);
    QVERIFY(!encoded.ok());
    QCOMPARE(encoded.error().code, QStringLiteral("INVALID_ARGUMENT"));
    QVERIFY(!encoded.error().message.isEmpty());
}

QTEST_GUILESS_MAIN(FirestoreValuesTest)
#include "firestore_values_test.moc"
