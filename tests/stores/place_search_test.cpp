// The maps web services as the store form asks them, over HTTP against the local cloud: the
// requests' form and every reply the form must take or shrug off.

#include "local_cloud_control.h"
#include "maps_web_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <optional>

namespace {

// The key holds '+', '/' and '=', which are reserved in a query string, so the expected queries
// below check that the key is percent-encoded rather than passed through.
const QString kKey = QStringLiteral("test-maps-key+/=");

// Builds one scripted reply for the local cloud. The type names which endpoint it answers, status
// is the HTTP status, and the body is sent as UTF-8 text.
QJsonObject scripted(const char* type, int status, const QByteArray& body)
{
    return {{"type", type}, {"status", status}, {"body", QString::fromUtf8(body)}};
}

} // namespace

// Each test runs through m_services against the local cloud. It then checks both the callback's
// answer and the request the cloud recorded, read back with requestsTo().
class PlaceSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Stops the whole run at once when the cloud's address could not be read, instead of
        // letting every test time out.
        QVERIFY2(m_cloud.isValid(), "the local stack's environment is not set");
    }

    void init()
    {
        // Runs before every data row as well as every test. No script carries over, and index 0 of
        // a request log is always this row's own request.
        QVERIFY(m_cloud.clearScripts());
        QVERIFY(m_cloud.clearRequests());
    }

    // An empty reply column means no script, so the cloud gives its canned answer. "(none)" means
    // the callback must never run, while an empty list means it ran with no predictions. A missing
    // or null list counts as empty, and a list of the wrong type or an unreadable body gets no
    // answer.
    void suggestions_data()
    {
        QTest::addColumn<QJsonObject>("reply"); // empty: the local cloud's own
        QTest::addColumn<QStringList>("descriptions"); // a missing answer: ["(none)"]
        const QStringList none = {"(none)"};
        QTest::newRow("canned") << QJsonObject()
                                << QStringList{"Ikeja City Mall, Obafemi Awolowo Way, Ikeja, Lagos, Nigeria"};
        QTest::newRow("empty list") << scripted("@autocomplete", 200, R"({"predictions":[],"status":"ZERO_RESULTS"})")
                                    << QStringList();
        QTest::newRow("no predictions") << scripted("@autocomplete", 200, R"({"status":"OVER_QUERY_LIMIT"})")
                                        << QStringList();
        QTest::newRow("null predictions") << scripted("@autocomplete", 200, R"({"predictions":null})") << QStringList();
        // Status 500 with a readable body still yields "A", so the answer depends on the body
        // alone.
        QTest::newRow("status not read") << scripted("@autocomplete", 500,
                                                     R"({"predictions":[{"description":"A","place_id":"a"}]})")
                                         << QStringList{"A"};
        QTest::newRow("predictions not a list") << scripted("@autocomplete", 200, R"({"predictions":"A"})") << none;
        QTest::newRow("not JSON") << scripted("@autocomplete", 200, "<html>busy</html>") << none;
        QTest::newRow("JSON list") << scripted("@autocomplete", 200, "[]") << none;
        QTest::newRow("empty body") << scripted("@autocomplete", 200, "") << none;
        // Qt sends a GET again once when its connection closes early: drop both.
        QTest::newRow("dropped") << QJsonObject{{"type", "@autocomplete"}, {"drop", true}, {"times", 2}} << none;
        // Past the test's limits (1 s of silence, 3 s in all) a request ends without an answer.
        QTest::newRow("headers never come") << QJsonObject{{"type", "@autocomplete"}, {"headersNever", true}} << none;
        // The same body is sent slowly. At 200 ms a step the transfer outruns the 3 s total limit
        // and gets no answer; at 10 ms it finishes within both limits.
        QJsonObject trickling = scripted("@autocomplete", 200, R"({"predictions":[{"description":"A"}]})");
        trickling.insert("trickleMs", 200);
        QTest::newRow("trickling past the total limit") << trickling << none;
        trickling.insert("trickleMs", 10);
        QTest::newRow("trickling within the limits") << trickling << QStringList{"A"};
    }

    void suggestions()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, descriptions);
        if (!reply.isEmpty())
            QVERIFY(m_cloud.script(reply));
        std::optional<QJsonArray> answer;
        // handled() waits for the network reply to finish. By the time it returns, the callback
        // has either run or never will.
        handled(
            [&] { m_services.autocomplete("ikeja city", &m_context, [&](const QJsonArray& list) { answer = list; }); });

        if (descriptions == QStringList{"(none)"}) {
            QVERIFY(!answer);
            return;
        }
        QVERIFY(answer);
        QStringList got;
        // One description per prediction. A prediction without one adds an empty string.
        for (const QJsonValue prediction : *answer)
            got.append(prediction.toObject()["description"].toString());
        QCOMPARE(got, descriptions);
    }

    void suggestionRequestCarriesTheTextUnchanged()
    {
        // Leading and trailing spaces, '&', '#', '+', '%' and non-Latin letters would each change
        // the query if any were sent unencoded.
        const QString text = QStringLiteral(" 12 & 14 #B +1 100% Ìkẹ́jà ");
        bool answered = false;
        m_services.autocomplete(text, &m_context, [&](const QJsonArray&) { answered = true; });
        // The callback runs after the reply arrives, so the test polls for it before reading the
        // cloud's log.
        QTRY_VERIFY(answered);
        const QJsonArray sent = m_cloud.requestsTo("/maps/api/place/autocomplete/json");
        QCOMPARE(sent.size(), qsizetype(1));
        const QString query = sent[0].toObject()["query"].toString();
        QCOMPARE(sent[0].toObject()["method"].toString(), QStringLiteral("GET"));
        // Keys in their order; every value a percent-encoded query component.
        QCOMPARE(query, "input=" + QUrl::toPercentEncoding(text) + "&key=" + QUrl::toPercentEncoding(kKey) +
                            "&components=country%3Ang");
        // section(0) is "input=…". mid(6) drops the six characters of "input=", and decoding the
        // rest gives back the exact text, spaces included.
        QCOMPARE(QUrl::fromPercentEncoding(query.section('&', 0, 0).mid(6).toLatin1()), text);
    }

    // Whole-number coordinates are taken as degrees. Out-of-range values are normalised (lat 91 →
    // 90, lng 190 → -170). A latitude sent as a string gives no answer.
    void placePositions_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("placeId");
        QTest::addColumn<QVariant>("position"); // null: no answer
        auto at = [](double lat, double lng) { return QVariant::fromValue(GeoPosition(lat, lng)); };
        QTest::newRow("canned") << QJsonObject() << "local-allen-avenue" << at(6.6018, 3.3515);
        QTest::newRow("unknown place") << QJsonObject() << "nowhere" << QVariant();
        QTest::newRow("whole numbers") << scripted("@place-details", 200,
                                                   R"({"result":{"geometry":{"location":{"lat":6,"lng":3}}}})")
                                       << "p" << at(6, 3);
        QTest::newRow("wrapped") << scripted("@place-details", 200,
                                             R"({"result":{"geometry":{"location":{"lat":91,"lng":190}}}})")
                                 << "p" << at(90, -170);
        QTest::newRow("lat as text") << scripted("@place-details", 200,
                                                 R"({"result":{"geometry":{"location":{"lat":"6","lng":3}}}})")
                                     << "p" << QVariant();
        QTest::newRow("no geometry") << scripted("@place-details", 200, R"({"result":{}})") << "p" << QVariant();
        QTest::newRow("not JSON") << scripted("@place-details", 200, "{") << "p" << QVariant();
        QTest::newRow("dropped") << QJsonObject{{"type", "@place-details"}, {"drop", true}, {"times", 2}} << "p"
                                 << QVariant();
    }

    void placePositions()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, placeId);
        QFETCH(QVariant, position);
        if (!reply.isEmpty())
            QVERIFY(m_cloud.script(reply));
        std::optional<GeoPosition> answer;
        handled([&] { m_services.placePosition(placeId, &m_context, [&](const GeoPosition& at) { answer = at; }); });
        // An invalid QVariant in the row means no answer is expected.
        QCOMPARE(answer.has_value(), position.isValid());
        if (answer)
            QCOMPARE(*answer, position.value<GeoPosition>());
        // The request is recorded even when the reply is unusable, so every row can check the
        // query.
        QCOMPARE(m_cloud.requestsTo("/maps/api/place/details/json")[0].toObject()["query"].toString(),
                 "place_id=" + QUrl::toPercentEncoding(placeId) + "&key=" + QUrl::toPercentEncoding(kKey));
    }

    // The first result's formatted_address is the answer. No results, or a first result without an
    // address, gives none.
    void addresses_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("address"); // "(none)": no answer
        QTest::newRow("near a known place") << QJsonObject() << "Allen Avenue, Ikeja, Lagos, Nigeria";
        QTest::newRow("empty results") << scripted("@geocode", 200, R"({"results":[],"status":"ZERO_RESULTS"})")
                                       << "(none)";
        QTest::newRow("no results") << scripted("@geocode", 200, R"({"status":"REQUEST_DENIED"})") << "(none)";
        QTest::newRow("first of several")
            << scripted("@geocode", 200, R"({"results":[{"formatted_address":"One"},{"formatted_address":"Two"}]})")
            << "One";
        QTest::newRow("no address") << scripted("@geocode", 200, R"({"results":[{}]})") << "(none)";
        QTest::newRow("not JSON") << scripted("@geocode", 502, "Bad Gateway") << "(none)";
    }

    void addresses()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, address);
        if (!reply.isEmpty())
            QVERIFY(m_cloud.script(reply));
        std::optional<QString> answer;
        handled([&] {
            m_services.addressAt(GeoPosition(6.6018, 3.3515), &m_context, [&](const QString& text) { answer = text; });
        });
        // value_or maps "no answer" onto the same "(none)" sentinel the rows use, so one
        // comparison covers both cases.
        QCOMPARE(answer.value_or("(none)"), address);
        // The position is written as shortest decimal text, 6.6018 and 3.3515, joined by a comma
        // encoded as %2C.
        QCOMPARE(m_cloud.requestsTo("/maps/api/geocode/json")[0].toObject()["query"].toString(),
                 "latlng=6.6018%2C3.3515&key=" + QUrl::toPercentEncoding(kKey));
    }

    // The canned cloud has no address for a point in the open ocean. Whole degrees keep their
    // ".0", so the query begins "latlng=0.0%2C-20.0&".
    void theOceanHasNoAddress()
    {
        std::optional<QString> answer;
        handled([&] {
            m_services.addressAt(GeoPosition(0.0, -20.0), &m_context, [&](const QString& text) { answer = text; });
        });
        QVERIFY(!answer);
        QVERIFY(m_cloud.requestsTo("/maps/api/geocode/json")[0].toObject()["query"].toString().startsWith(
            "latlng=0.0%2C-20.0&"));
    }

    void noAnswerOnceTheAskerIsGone()
    {
        // The reply is held back 300 ms, giving time to destroy the asker while the request is
        // still open.
        QVERIFY(m_cloud.script(QJsonObject{{"type", "@autocomplete"}, {"delayMs", 300}}));
        bool answered = false;
        QSignalSpy finished(&m_network, &QNetworkAccessManager::finished);
        {
            QObject asker;
            m_services.autocomplete("ikeja", &asker, [&](const QJsonArray&) { answered = true; });
            // Waiting until the cloud has seen the request makes sure the asker dies mid-flight,
            // not before sending.
            QTRY_COMPARE(m_cloud.requestsTo("/maps/api/place/autocomplete/json").size(), qsizetype(1));
        }
        // The reply still finishes and is handled, yet the callback tied to the destroyed asker
        // never runs.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!answered);
    }

private:
    // Sends the request and waits until its reply has been handled.
    void handled(const std::function<void()>& request)
    {
        // The spy must exist before the request is sent, or a quick finished signal could be
        // missed. Exactly one finished reply is expected per request.
        QSignalSpy finished(&m_network, &QNetworkAccessManager::finished);
        request();
        QTRY_COMPARE(finished.size(), 1);
    }

    // Members are built in declaration order, so m_cloud and m_network exist before m_services
    // reads m_cloud.address() and &m_network.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    QNetworkAccessManager m_network;
    QObject m_context;
    // The two limits are the 1 s of silence and the 3 s in all that the suggestion rows rely on.
    MapsWebServices m_services{&m_network, m_cloud.address(), kKey, {std::chrono::seconds(1), std::chrono::seconds(3)}};
};

QTEST_GUILESS_MAIN(PlaceSearchTest)
#include "place_search_test.moc"
