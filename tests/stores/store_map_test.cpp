// The store map without a browser: positions, their text, the page's messages both ways, and the
// page text that outside values cannot break out of.

#include "debug_capture.h"
#include "geo_position.h"
#include "map_page.h"
#include "map_page_bridge.h"
#include "store_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wraps a position in a QVariant for the data columns, where an invalid QVariant stands for
// "none".
QVariant position(double lat, double lng)
{
    return QVariant::fromValue(GeoPosition(lat, lng));
}

} // namespace

// Drives the map state, its bridge and the page-building functions directly, with no browser.
// Outgoing messages are seen through signal spies, and debug output through DebugCapture.
class StoreMapTest : public QObject {
    Q_OBJECT

private slots:
    // Latitude is clamped to [-90, 90]. Longitude wraps into [-180, 180), so 180 becomes -180
    // while -180 stays.
    void positionsAreNormalisedWhenMade_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<double>("expectedLat");
        QTest::addColumn<double>("expectedLng");
        QTest::newRow("inside") << 6.5244 << 3.3792 << 6.5244 << 3.3792;
        QTest::newRow("latitude above") << 95.0 << 0.0 << 90.0 << 0.0;
        QTest::newRow("latitude below") << -100.0 << 0.0 << -90.0 << 0.0;
        QTest::newRow("180 wraps") << 0.0 << 180.0 << 0.0 << -180.0;
        QTest::newRow("-180 stays") << 0.0 << -180.0 << 0.0 << -180.0;
        QTest::newRow("190") << 0.0 << 190.0 << 0.0 << -170.0;
        QTest::newRow("-190") << 0.0 << -190.0 << 0.0 << 170.0;
        // 730 − 2 × 360 = 10.
        QTest::newRow("several turns") << 0.0 << 730.0 << 0.0 << 10.0;
        // -900 + 3 × 360 = 180, which lies outside the half-open range, so it wraps once more to
        // 180 − 360 = -180.
        QTest::newRow("several turns back") << 0.0 << -900.0 << 0.0 << 180.0 - 360.0;
    }

    void positionsAreNormalisedWhenMade()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(double, expectedLat);
        QFETCH(double, expectedLng);
        // Normalising happens in the constructor, so every GeoPosition already holds in-range
        // values.
        const GeoPosition made(lat, lng);
        QCOMPARE(made.latitude(), expectedLat);
        QCOMPARE(made.longitude(), expectedLng);
    }

    // Each coordinate gets the shortest text that reads back as the same double. Whole numbers
    // keep ".0", and 1e-7 switches to exponent form while 0.000001 stays decimal.
    void coordinatesAreWrittenShortest_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("text");
        QTest::newRow("default latitude") << 6.5244 << "6.5244";
        QTest::newRow("whole number") << 6.0 << "6.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative") << -170.0 << "-170.0";
        QTest::newRow("many digits") << 6.123456789012345 << "6.123456789012345";
        QTest::newRow("one third") << 1.0 / 3 << "0.3333333333333333";
        QTest::newRow("tiny") << 1e-7 << "1e-7";
        QTest::newRow("a millionth") << 0.000001 << "0.000001";
    }

    void coordinatesAreWrittenShortest()
    {
        QFETCH(double, degrees);
        QFETCH(QString, text);
        QCOMPARE(coordinateText(degrees), text);
        // Reading the text back must give the identical double, so shortening never loses
        // precision.
        QCOMPARE(text.toDouble(), degrees);
    }

    void setLocationMessageIsFiveLines()
    {
        // The exact layout matters: two-space indent, keys in the order type, lat, lng, a trailing
        // newline, and lat written by coordinateText as 6.0.
        QCOMPARE(setLocationMessage(GeoPosition(6.0, 3.3792)),
                 QStringLiteral("{\n  \"type\": \"setLocation\",\n  \"lat\": 6.0,\n  \"lng\": 3.3792\n}\n"));
    }

    // Only a "location" object with numeric lat and lng picks a position, normalised like
    // GeoPosition. A "location" message with a bad or missing coordinate also logs exactly one
    // debug line. Any other shape is ignored silently.
    void pageMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("picked"); // null: nothing picked
        QTest::addColumn<bool>("debugLine");
        QTest::newRow("location") << R"({"type":"location","lat":6.6,"lng":3.35})" << position(6.6, 3.35) << false;
        QTest::newRow("whole numbers") << R"({"type":"location","lat":6,"lng":3})" << position(6, 3) << false;
        QTest::newRow("latitude 95") << R"({"type":"location","lat":95,"lng":3})" << position(90, 3) << false;
        QTest::newRow("longitude 190") << R"({"type":"location","lat":1,"lng":190})" << position(1, -170) << false;
        QTest::newRow("other type") << R"({"type":"ready","lat":1,"lng":2})" << QVariant() << false;
        QTest::newRow("no type") << R"({"lat":1,"lng":2})" << QVariant() << false;
        QTest::newRow("array") << R"([1,2])" << QVariant() << false;
        QTest::newRow("text") << R"("location")" << QVariant() << false;
        QTest::newRow("not JSON") << "location!" << QVariant() << false;
        QTest::newRow("lat as text") << R"({"type":"location","lat":"6.6","lng":3})" << QVariant() << true;
        QTest::newRow("lng missing") << R"({"type":"location","lat":6.6})" << QVariant() << true;
        QTest::newRow("lat null") << R"({"type":"location","lat":null,"lng":3})" << QVariant() << true;
    }

    void pageMessages()
    {
        QFETCH(QString, message);
        QFETCH(QVariant, picked);
        QFETCH(bool, debugLine);
        StoreMapState state;
        QSignalSpy locations(&state, &StoreMapState::locationPicked);
        DebugCapture debug;
        // postMessage is called by name through the meta-object. On the same thread this is a
        // direct call, so any signal and debug line already exist when the next line runs.
        QMetaObject::invokeMethod(state.bridge(), "postMessage", Q_ARG(QString, message));
        const QStringList debugLines = debug.lines();

        if (picked.isValid()) {
            QCOMPARE(locations.size(), 1);
            QCOMPARE(locations[0][0].value<GeoPosition>(), picked.value<GeoPosition>());
        } else {
            QCOMPARE(locations.size(), 0);
        }
        QCOMPARE(debugLines.size(), debugLine ? 1 : 0);
        if (debugLine)
            QVERIFY(debugLines[0].startsWith("Windows map message error: "));
    }

    // Locations set before pageHandedOver() are held back. Afterwards one message goes out at
    // once, and a later one carries the newest location.
    void locationGoesToThePageOnlyOnceItIsThere()
    {
        StoreMapState state;
        QSignalSpy sent(state.bridge(), SIGNAL(message(QString)));
        // Before the page is handed over nothing is sent, whatever changes.
        state.setInitialLocation(position(6.6, 3.35));
        QCOMPARE(sent.size(), 0);

        state.pageHandedOver();
        QVERIFY(state.ready());
        QVERIFY(!state.loading());
        state.setInitialLocation(position(6.7, 3.4)); // the location changed during the wait
        QCOMPARE(sent.size(), 1);
        QTRY_COMPARE(sent.size(), 2);
        QCOMPARE(sent[1][0].toString(), setLocationMessage(GeoPosition(6.7, 3.4)));

        state.setInitialLocation(position(6.7, 3.4)); // equal: nothing
        // Waits past the first-location delay with 100 ms to spare. An unchanged location must
        // send nothing, even late.
        QVERIFY(!sent.wait(StoreMapState::firstLocationDelayMs + 100));
        QCOMPARE(sent.size(), 2);
        // Clearing the location sends the default position at once, with no delay.
        state.setInitialLocation(QVariant()); // none: the default position
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[2][0].toString(), setLocationMessage(GeoPosition::defaultPosition()));
    }

    void closingDuringTheWaitSendsNothing()
    {
        auto state = std::make_unique<StoreMapState>();
        QSignalSpy sent(state->bridge(), SIGNAL(message(QString)));
        state->pageHandedOver();
        // Destroying the state during the delay must cancel the pending message.
        state.reset();
        QVERIFY(!sent.wait(StoreMapState::firstLocationDelayMs + 100));
        QCOMPARE(sent.size(), 0);
    }

    void aFailureIsFinal()
    {
        StoreMapState state;
        // After a failure the problem text stays, loading ends, and a later hand-over no longer
        // makes the map ready.
        state.initializationFailed("no browser");
        QCOMPARE(state.problem(), QStringLiteral("no browser"));
        QVERIFY(!state.loading());
        state.pageHandedOver();
        QVERIFY(!state.ready());
    }

    void hostileTextStaysInsideItsScriptString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote and statement") << "\";window.injected=1;\"";
        QTest::newRow("single quote") << "';window.injected=1;'";
        QTest::newRow("end of script") << "</script><script>window.injected=1</script>";
        QTest::newRow("comment opener") << "<!-- <script>";
        QTest::newRow("backslash") << "\\\";window.injected=1;//";
        QTest::newRow("line breaks") << "a\nb\r\u2028\u2029c";
        QTest::newRow("non-latin") << QStringLiteral("Ìkẹ́jà ✓");
    }

    // Parsing the literal inside a JSON array must give back the original text. The part between
    // the quotes must also contain none of the characters that could end the string, the script
    // element or the line.
    void hostileTextStaysInsideItsScriptString()
    {
        QFETCH(QString, text);
        const QString literal = scriptStringLiteral(text);
        // What a script engine reads back is the text; JSON reads string escapes alike.
        const QJsonDocument parsed = QJsonDocument::fromJson(("[" + literal + "]").toUtf8());
        QVERIFY(parsed.isArray());
        QCOMPARE(parsed.array().first().toString(), text);
        static const QRegularExpression breaksOut(QStringLiteral("[<>&'\"\n\r\\x{2028}\\x{2029}]"));
        // mid(1, size - 2) strips the literal's own surrounding quotes before the search.
        QVERIFY(!literal.mid(1, literal.size() - 2).contains(breaksOut));
    }

    void pageTakesOutsideValuesOnlyInSafeForms()
    {
        // The key carries a quote, script tags, '&' and '#'. It may reach the page only
        // percent-encoded inside the script address.
        const QString key = QStringLiteral("k\"ey</script><script>window.injected=1</script>&x=1#");
        const QString html = buildMapHtml(GeoPosition(6.6, 3.35), QUrl("http://127.0.0.1:9/sub/"), key);
        QCOMPARE(html.count("</script>"), 2); // the bridge script's and the page's own, nothing else
        QVERIFY(!html.contains("<script>window.injected"));
        QVERIFY(!html.contains("k\"ey"));
        QVERIFY(html.contains("var defaultLat = 6.6;"));
        QVERIFY(html.contains("var defaultLng = 3.35;"));
        const QUrl script = mapsScriptAddress(QUrl("http://127.0.0.1:9/sub/"), key);
        // The script path is appended under the base path "/sub/", so the base's own path is kept.
        QCOMPARE(script.path(), QStringLiteral("/sub/maps/api/js"));
        QCOMPARE(script.query(QUrl::FullyEncoded),
                 "key=" + QUrl::toPercentEncoding(key) + "&v=weekly&libraries=marker");
        // The script address enters the page only through scriptStringLiteral.
        QVERIFY(html.contains("var mapsScript = " + scriptStringLiteral(script.toString(QUrl::FullyEncoded)) + ";"));
    }

    void pageIsCentredOnTheDefaultWithoutALocation()
    {
        // Without a picked location the page is centred on the default position 6.5244, 3.3792.
        const QString html = buildMapHtml(GeoPosition::defaultPosition(), QUrl("http://127.0.0.1:9"), "k");
        QVERIFY(html.contains("var defaultLat = 6.5244;"));
        QVERIFY(html.contains("var defaultLng = 3.3792;"));
        QVERIFY(html.contains("Loading Google Maps..."));
        QVERIFY(html.contains("zoom: 14, mapId: \"DEMO_MAP_ID\""));
    }
};

QTEST_GUILESS_MAIN(StoreMapTest)
#include "store_map_test.moc"
