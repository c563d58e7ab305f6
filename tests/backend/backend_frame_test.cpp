// The backend frame against the running local cloud: bytes on the wire, the token header and
// how each kind of reply is judged.

#include "app_settings.h"
#include "backend_client.h"
#include "emulator_admin.h"
#include "firebase_id_token_source.h"
#include "json_qt.h"
#include "json_text.h"
#include "local_cloud_control.h"
#include "sale_completion.h"

#include <firebase/auth.h>
#include <firebase/firebase_app.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <optional>

#include <zlib.h>

using nlohmann::ordered_json;

// Runs BackendClient against the local cloud, which records every request and answers as scripted
// through LocalCloudControl. It also runs the client against small TCP servers in this file that
// write raw HTTP replies. Accounts created in the Auth emulator supply the ID tokens.
class BackendFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void bodyKeepsTheActionsKeyOrder_data();
    void bodyKeepsTheActionsKeyOrder();
    void bodyRefusesWrongKeys();
    void requestOnTheWire();
    void authorizationOnlyWhileSignedIn();
    void doneTests_data();
    void doneTests();
    void failureTexts_data();
    void failureTexts();
    void deepRepliesAreReadToALimit();
    void oversizedRepliesAreCutOff_data();
    void oversizedRepliesAreCutOff();
    void aBrokenTransferIsAFailureDespiteItsStatus();
    void aConnectionIdleForSecondsIsStillServed();
    void aRequestLeavesBeforeWorkAlreadyWaiting();
    void timeLimits_data();
    void timeLimits();
    void refusedSession_data();
    void refusedSession();
    void accountClosedMidSession_data();
    void accountClosedMidSession();

private:
    // The member form uses the shared client. The static form takes any client, such as one built
    // against a server in this file.
    BackendReply sendAndWait(std::string_view type, const ActionValues& values);
    static BackendReply sendAndWait(BackendClient& backend, std::string_view type, const ActionValues& values);
    // The most recent request the local cloud recorded, or an empty object when there is none.
    QJsonObject lastRequest();
    static QString header(const QJsonObject& request, const QString& name);
    // Signs the shared Auth into the account with this email and m_password.
    bool signIn(const QString& email);
    // A plain send_push action, used wherever a test needs some action and does not care which.
    static ActionValues pushValues()
    {
        return {{"title", ordered_json("t")}, {"body", ordered_json("b")}};
    }

    // The address is read from the environment, and initTestCase fails the run when it is not
    // valid.
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    QNetworkAccessManager m_network;
    // These are declared in the order they are built. Each later member is given a raw pointer to
    // an earlier one, and members are destroyed in reverse order, so each is gone before what it
    // points to.
    std::unique_ptr<firebase::FirebaseApp> m_firebase;
    std::unique_ptr<firebase::Auth> m_auth;
    std::unique_ptr<FirebaseIdTokenSource> m_tokens;
    std::unique_ptr<BackendClient> m_backend;
    // A fresh account for each run, created in initTestCase.
    QString m_email;
    // Shared by every account these tests create.
    const QString m_password = QStringLiteral("frame-test-pass");
};

void BackendFrameTest::initTestCase()
{
    // The emulator endpoints also come from the environment; without them, or without the cloud
    // address, nothing here can run.
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    if (!m_cloud.isValid() || !endpoints)
        QFAIL("the local stack's environment is not set");
    m_firebase = std::make_unique<firebase::FirebaseApp>(&m_network, *endpoints);
    QVERIFY(
        m_firebase->initializeApp({"frame-test-key", "1:1:web:1", "1", EmulatorAdmin::authProject(), {}, {}, {}}).ok());
    m_auth = std::make_unique<firebase::Auth>(m_firebase.get());
    // The token source reads from Auth, and the client asks it for each request's token. When
    // signed out, requests go without Authorization, as authorizationOnlyWhileSignedIn checks.
    m_tokens = std::make_unique<FirebaseIdTokenSource>(m_auth.get());
    // The backend URL comes from the environment, and the limits are AppSettings' defaults.
    m_backend = std::make_unique<BackendClient>(&m_network, QUrl(qEnvironmentVariable("BREVLO_BACKEND_URL")),
                                                m_tokens.get(), AppSettings().backendLimits);

    // A UUID in Id128 form (32 hex digits) makes the address new on every run, so createUser does
    // not meet an account left by an earlier run.
    m_email = QStringLiteral("frame-%1@test.brevlo").arg(QUuid::createUuid().toString(QUuid::Id128));
    // createUser returns the new account's uid, or an empty string on failure.
    QVERIFY(!EmulatorAdmin(*endpoints).createUser(m_email, m_password).isEmpty());
}

void BackendFrameTest::init()
{
    // Each test starts with no scripted replies and no recorded requests. Counts from requests()
    // then cover only that test, and a reply scripted for one test cannot answer another.
    QVERIFY(m_cloud.clearScripts());
    QVERIFY(m_cloud.clearRequests());
}

BackendReply BackendFrameTest::sendAndWait(std::string_view type, const ActionValues& values)
{
    return sendAndWait(*m_backend, type, values);
}

BackendReply BackendFrameTest::sendAndWait(BackendClient& backend, std::string_view type, const ActionValues& values)
{
    std::optional<BackendReply> reply;
    QObject context;
    backend.send(type, values, &context, [&](const BackendReply& r) { reply = r; });
    // Waits up to 30 s while the event loop runs. On timeout it returns a transport-error reply
    // with its own text, so the checks on it fail instead of the test hanging.
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 30000))
        return BackendReply::fromTransportError(QStringLiteral("test gave up waiting"));
    return *reply;
}

QJsonObject BackendFrameTest::lastRequest()
{
    const QJsonArray requests = m_cloud.requests();
    // The last element is taken as the latest request. With none recorded it returns an empty
    // object, and header() on that gives an empty string.
    return requests.isEmpty() ? QJsonObject() : requests.last().toObject();
}

QString BackendFrameTest::header(const QJsonObject& request, const QString& name)
{
    // Headers are recorded as an array of [name, value] pairs. Names are matched regardless of
    // case, as HTTP header names are.
    for (const auto& pair : request.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray entry = pair.toArray();
        if (entry.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return entry.at(1).toString();
    }
    // Absence gives an empty QString, which is what authorizationOnlyWhileSignedIn compares
    // against.
    return {};
}

void BackendFrameTest::bodyKeepsTheActionsKeyOrder_data()
{
    // values holds the action's values in scrambled order. expected is the exact body: type first,
    // then the keys in the action's own order, whatever the input order.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("values"); // a JSON object in any key order
    QTest::addColumn<QString>("expected");

    QTest::newRow("device_check")
        << "device_check"
        << R"j({"platform":"windows","uid":"u1","deviceName":"TILL-1 (Windows)","deviceId":"d-1"})j"
        << R"j({"type":"device_check","uid":"u1","deviceId":"d-1","deviceName":"TILL-1 (Windows)","platform":"windows"})j";
    // 3.0 must stay 3.0, and nested maps keep their own key order.
    QTest::newRow("createStore keeps numbers and maps")
        << "createStore"
        << R"j({"bankDetails":{"bankName":"Zenith","accountNumber":"0123"},"useExistingProducts":true,"lng":3.0,"lat":6.5244,"name":"Ikeja","address":"1 Allen Ave","businessHours":{"open":"9:00 AM"}})j"
        << R"j({"type":"createStore","name":"Ikeja","address":"1 Allen Ave","lat":6.5244,"lng":3.0,"businessHours":{"open":"9:00 AM"},"useExistingProducts":true,"bankDetails":{"bankName":"Zenith","accountNumber":"0123"}})j";
    // 1800 and qty 2 stay integers, while 2000.5 stays a real number.
    QTest::newRow("submitPayout keeps integers apart from reals")
        << "submitPayout"
        << R"j({"netAmount":1800,"total":2000.5,"items":[{"name":"Rice","qty":2}],"staffEmail":"a@b.c","staffName":"Ada","staffId":"s1","storeName":"Ikeja","storeId":"st1"})j"
        << R"j({"type":"submitPayout","storeId":"st1","storeName":"Ikeja","staffId":"s1","staffName":"Ada","staffEmail":"a@b.c","items":[{"name":"Rice","qty":2}],"total":2000.5,"netAmount":1800})j";
    QTest::newRow("non-ASCII text") << "send_push"
                                    << R"j({"body":"₦500 off — today","title":"Señor"})j"
                                    << R"j({"type":"send_push","title":"Señor","body":"₦500 off — today"})j";
}

void BackendFrameTest::bodyKeepsTheActionsKeyOrder()
{
    QFETCH(QString, type);
    QFETCH(QString, values);
    QFETCH(QString, expected);

    ActionValues pairs;
    // ordered_json keeps the parsed keys in input order, so the scrambled order really reaches
    // backendActionBody.
    const ordered_json parsed = ordered_json::parse(values.toStdString());
    for (const auto& [key, value] : parsed.items())
        pairs.emplace_back(key, value);
    // dump() with no arguments writes compact JSON without spaces, so the text can be compared
    // byte for byte.
    QCOMPARE(QString::fromStdString(backendActionBody(type.toStdString(), pairs).dump()), expected);
}

void BackendFrameTest::bodyRefusesWrongKeys()
{
    // An unknown action type throws std::invalid_argument, and so do known actions given a key
    // they do not take.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, backendActionBody("no_such_action", {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, backendActionBody("request_delete_token", {{"owner", "u1"}}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, backendActionBody("delete_account", {{"uid", "u1"}}));
}

void BackendFrameTest::requestOnTheWire()
{
    // Signed out first: merchant_register is sent without an ID token and must still be answered.
    m_auth->signOut();
    const BackendReply reply = sendAndWait("merchant_register", {{"storeName", "Mama Put"},
                                                                 {"email", "m@x.ng"},
                                                                 {"password", "pw123456"},
                                                                 {"phone", "0803"},
                                                                 {"contactPerson", "Ngozi"},
                                                                 {"businessDocument", "RC-1"}});
    // arrived() holds whenever a whole HTTP reply came back, whatever its status; transportError
    // says why it did not.
    QVERIFY2(reply.arrived(), qPrintable(reply.transportError));

    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    // Every action is posted to this one path, and the action is named by type inside the body.
    QCOMPARE(request.value("path").toString(), QStringLiteral("/ordana"));
    QCOMPARE(header(request, "Content-Type"), QStringLiteral("application/json"));
    // These are the exact bytes sent: compact JSON, type first, then the values in the order
    // given.
    QCOMPARE(request.value("body").toString(),
             QStringLiteral(R"j({"type":"merchant_register","storeName":"Mama Put","email":"m@x.ng",)j"
                            R"j("password":"pw123456","phone":"0803","contactPerson":"Ngozi",)j"
                            R"j("businessDocument":"RC-1"})j"));
}

void BackendFrameTest::authorizationOnlyWhileSignedIn()
{
    std::optional<firebase::Result<firebase::User>> signedIn;
    QObject context;
    // Signs into the account made in initTestCase.
    m_auth->signInWithEmailAndPassword(m_email, m_password, &context,
                                       [&](firebase::Result<firebase::User> r) { signedIn = r; });
    QTRY_VERIFY_WITH_TIMEOUT(signedIn.has_value(), 15000);
    QVERIFY(signedIn->ok());
    const QString uid = signedIn->value().uid;

    const ActionValues check{
        {"uid", uid}, {"deviceId", "d-1"}, {"deviceName", "TILL (Windows)"}, {"platform", "windows"}};
    const BackendReply accepted = sendAndWait("device_check", check);
    // Signed in, the request carries a bearer token and the local cloud accepts it.
    QCOMPARE(accepted.status, 200);
    const QString bearer = header(lastRequest(), "Authorization");
    QVERIFY(bearer.startsWith(QLatin1String("Bearer ")));
    // Longer than 20 characters, so a real token follows "Bearer ", not an empty one.
    QVERIFY(bearer.size() > 20);

    // After sign-out the header is left out entirely rather than sent empty, and the local cloud
    // answers 401.
    m_auth->signOut();
    const BackendReply refused = sendAndWait("device_check", check);
    QCOMPARE(header(lastRequest(), "Authorization"), QString());
    QCOMPARE(refused.status, 401);
}

void BackendFrameTest::doneTests_data()
{
    // Columns s, t and x hold the expected results of isDone with Status200AndSuccess, Success and
    // Status2xx, in that order. ReplyIgnored is checked separately, as true for every row.
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("s");
    QTest::addColumn<bool>("t");
    QTest::addColumn<bool>("x");

    // A scripted reply: a status and the raw body text.
    auto json = [](int status, const char* body) {
        return QJsonObject{{"status", status}, {"body", QString::fromUtf8(body)}};
    };
    QTest::newRow("200 success") << json(200, R"j({"success":true})j") << true << true << true;
    QTest::newRow("200 failure") << json(200, R"j({"success":false})j") << false << false << true;
    QTest::newRow("200 no success") << json(200, R"j({"ok":1})j") << false << false << true;
    // success must be the JSON value true; the text "true" does not count.
    QTest::newRow("200 success as text") << json(200, R"j({"success":"true"})j") << false << false << true;
    // 201 is 2xx and the body says success, but Status200AndSuccess wants exactly 200.
    QTest::newRow("201 success") << json(201, R"j({"success":true})j") << false << true << true;
    // Success looks only at the body, so a 500 that says success passes it.
    QTest::newRow("500 success") << json(500, R"j({"success":true})j") << false << true << false;
    QTest::newRow("500 failure") << json(500, R"j({"success":false})j") << false << false << false;
    QTest::newRow("500 no success") << json(500, R"j({})j") << false << false << false;
    QTest::newRow("200 not JSON") << json(200, "<html>ok</html>") << false << false << true;
    // A body that is an array, not an object, gives no success, even though its element holds one.
    QTest::newRow("200 JSON array") << json(200, R"j([{"success":true}])j") << false << false << true;
    QTest::newRow("302 redirect") << json(302, R"j({"success":true})j") << false << true << false;
    // drop makes the local cloud close the connection without a reply, so no test passes except
    // ReplyIgnored.
    QTest::newRow("dropped connection") << QJsonObject{{"drop", true}} << false << false << false;
}

void BackendFrameTest::doneTests()
{
    QFETCH(QJsonObject, script);
    QFETCH(bool, s);
    QFETCH(bool, t);
    QFETCH(bool, x);

    // Scripts are matched by action type, so this script answers the send_push below.
    script.insert("type", "send_push");
    QVERIFY(m_cloud.script(script));
    const BackendReply reply = sendAndWait("send_push", pushValues());

    // Sent once, whatever happened to the connection.
    QCOMPARE(m_cloud.requests("send_push").size(), qsizetype(1));
    QCOMPARE(reply.isDone(DoneTest::Status200AndSuccess), s);
    QCOMPARE(reply.isDone(DoneTest::Success), t);
    QCOMPARE(reply.isDone(DoneTest::Status2xx), x);
    // ReplyIgnored treats any outcome as done, a dropped connection included.
    QVERIFY(reply.isDone(DoneTest::ReplyIgnored));
}

void BackendFrameTest::failureTexts_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("expected"); // the whole text, or the start of the transport's or decoder's own

    auto json = [](int status, const char* body) {
        return QJsonObject{{"status", status}, {"body", QString::fromUtf8(body)}};
    };
    // The body's error text is put after "Exception: ".
    QTest::newRow("error text") << json(400, R"j({"success":false,"error":"Store not found"})j")
                                << "Exception: Store not found";
    // With no usable error text, failureText is just "Exception".
    QTest::newRow("no error text") << json(400, R"j({"success":false})j") << "Exception";
    QTest::newRow("error not a text") << json(400, R"j({"success":false,"error":{"code":1}})j") << "Exception";
    // A body that is not JSON gives "FormatException: " followed by the decoder's message.
    QTest::newRow("not JSON") << json(502, "Bad gateway") << "FormatException: ";
    // A dropped connection gives "Connection problem: " followed by the transport's message.
    QTest::newRow("dropped") << QJsonObject{{"drop", true}} << "Connection problem: ";
}

void BackendFrameTest::failureTexts()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, expected);

    script.insert("type", "send_push");
    QVERIFY(m_cloud.script(script));
    const BackendReply reply = sendAndWait("send_push", pushValues());
    const QString text = reply.failureText();
    // For prefix rows, more than 10 characters must follow the prefix, and Qt's generic "Unknown
    // error" must not appear, so a real description is given.
    if (expected.endsWith(u' ')) {
        QVERIFY2(text.startsWith(expected) && text.size() > expected.size() + 10, qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("Unknown error")), qPrintable(text));
    } else {
        QCOMPARE(text, expected);
    }
}

// The backend has recorded the sale by the time it replies: however deep its reply nests,
// the counter reads the receipt and goes on.
void BackendFrameTest::deepRepliesAreReadToALimit()
{
    // Both the nested object and the nested list go 50000 levels deep.
    constexpr int kLevels = 50000;
    // A list nested 50000 times: [[[…]]].
    const QString deepArray = QString(kLevels, u'[') + QString(kLevels, u']');
    QString deepObject;
    // Builds {"m":{"m":…1}…} with 50000 levels.
    for (int level = 0; level < kLevels; ++level)
        deepObject += QStringLiteral("{\"m\":");
    deepObject += QStringLiteral("1") + QString(kLevels, u'}');
    // The deep object sits in message, and the deep list comes first in data.items, before the one
    // real line. The reference and the export block sit beside them.
    const QString body =
        QStringLiteral(R"({"success":true,"message":%1,"data":{"reference":"R-77","items":[%2,)"
                       R"({"name":"Milk","qty":2,"price":600}]},"tallyvaneExport":{"fileName":"a.csv"}})")
            .arg(deepObject, deepArray);
    QVERIFY(m_cloud.script({{"type", "complete_items_validation"}, {"status", 200}, {"body", body}}));
    const BackendReply reply =
        sendAndWait("complete_items_validation", {{"storeId", "s"}, {"staffUid", "u"}, {"verificationSessionId", "v"}});
    // The reply still counts as arrived and successful despite the depth.
    QVERIFY2(reply.arrived(), qPrintable(reply.transportError));
    QVERIFY(reply.success());
    // message still reads as non-empty text.
    QVERIFY(!jsonAsText(reply.value("message")).value_or(QString()).isEmpty());

    // readSaleCompletionReply finds no error, and it still finds the export block despite the deep
    // values before it.
    const SaleCompletionReply read = readSaleCompletionReply(reply);
    QVERIFY(!read.error);
    QVERIFY(read.exportBlock);
    // The reply's items hold one that is not a line (the deep list, left out): the verified
    // purchase's items print.
    const auto verified = ordered_json::parse(R"({"items":[{"name":"Milk","qty":2,"price":600}]})");
    // The receipt takes its reference R-77 from the reply's data and has one line, Milk.
    const SaleReceipt receipt =
        saleReceipt(receiptData(verified, read.data), "Ada", "Ikeja", QDateTime::currentDateTime());
    QCOMPARE(receipt.reference, QStringLiteral("R-77"));
    QCOMPARE(receipt.items.size(), qsizetype(1));
    QCOMPARE(receipt.items.last().toMap().value("name").toString(), QStringLiteral("Milk"));
}

namespace {

QByteArray gzipped(const QByteArray& data)
{
    // Compresses data as gzip in one step, returning an empty array on any failure.
    z_stream stream{};
    // Window bits of 15 with 16 added make zlib write a gzip header and trailer instead of a zlib
    // one.
    constexpr int kGzipWindow = 15 + 16;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest the output can be, so one deflate call with Z_FINISH fits
    // everything.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_STREAM_END means all the input was compressed and the trailer was written.
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Shrinks the buffer to the bytes actually written.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // An empty result tells the caller that compression failed; oversizedRepliesAreCutOff checks
    // for it.
    return done ? out : QByteArray();
}

// Encodes body with HTTP/1.1 chunked transfer encoding.
QByteArray inChunks(const QByteArray& body)
{
    // Uses 64 KiB chunks: 100000 bytes become one chunk of 65536 (size 10000 in hex) and one of
    // 34464 (86a0).
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += kChunk) {
        const QByteArray part = body.mid(at, kChunk);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    // The zero-size chunk and the empty line end the body.
    return out + "0\r\n\r\n";
}

// A done reply of exactly size bytes.
QByteArray successBodyOfSize(qint64 size)
{
    const QByteArray start = R"({"success":true,"pad":")";
    // The start is 23 bytes and the close is 2, so the padding is size − 25 x's: for size 100,
    // that is 75 x's.
    return start + QByteArray(qsizetype(size) - start.size() - 2, 'x') + "\"}";
}

// Answers every request on its connections with the same canned HTTP reply.
class CannedReplyServer : public QTcpServer {
public:
    // Every connection gets the one stored reply.
    explicit CannedReplyServer(QByteArray reply) : m_reply(std::move(reply))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since several may be waiting at once.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request's bytes are read and discarded; the reply does not depend on
                    // them.
                    socket->readAll();
                    // One reply per connection: later reads on the same socket are drained without
                    // an answer.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    // Kept open, as a server keeps a connection alive: the reply ends where its
                    // framing says, not at the close.
                    socket->write(m_reply);
                });
            }
        });
    }

private:
    // The whole HTTP reply, from status line through body.
    QByteArray m_reply;
};

} // namespace

void BackendFrameTest::oversizedRepliesAreCutOff_data()
{
    // size is the body size after any unpacking, and read says whether the reply must arrive
    // whole. compressed and chunked shape how a server in this file sends it, and fromLocalCloud
    // sends it through the local cloud instead.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fromLocalCloud");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("read");

    // The cap under test; the failure text names it as 4 MB.
    constexpr qint64 cap = BackendReply::kMaxBytes;
    QTest::newRow("plain at the cap") << cap << false << false << false << true;
    QTest::newRow("plain one past the cap") << cap + 1 << false << false << false << false;
    QTest::newRow("plain three times the cap") << 3 * cap << false << false << false << false;
    QTest::newRow("chunked at the cap") << cap << false << false << true << true;
    QTest::newRow("chunked one past the cap") << cap + 1 << false << false << true << false;
    QTest::newRow("gzip unpacking to the cap") << cap << false << true << false << true;
    QTest::newRow("gzip unpacking one past the cap") << cap + 1 << false << true << false << false;
    QTest::newRow("chunked gzip unpacking to the cap") << cap << false << true << true << true;
    QTest::newRow("chunked gzip unpacking one past the cap") << cap + 1 << false << true << true << false;
    // The x's compress to a small body, but the cap applies to the unpacked size, so this reply is
    // refused.
    QTest::newRow("small gzip unpacking to 20 MB") << qint64(20'000'000) << false << true << false << false;
    QTest::newRow("chunked gzip unpacking to 20 MB") << qint64(20'000'000) << false << true << true << false;
    // The local cloud compresses its replies as its HTTP library does.
    QTest::newRow("local cloud at the cap") << cap << true << false << false << true;
    QTest::newRow("local cloud one past the cap") << cap + 1 << true << false << false << false;
}

// However a reply comes, one larger than the cap reads as too large, and one at the cap is read.
void BackendFrameTest::oversizedRepliesAreCutOff()
{
    QFETCH(qint64, size);
    QFETCH(bool, fromLocalCloud);
    QFETCH(bool, compressed);
    QFETCH(bool, chunked);
    QFETCH(bool, read);

    std::optional<BackendReply> got;
    if (fromLocalCloud) {
        // Through the local cloud, the body is scripted as text. successBodyOfSize is all ASCII,
        // so Latin-1 keeps every byte.
        const QString body = QString::fromLatin1(successBodyOfSize(size));
        QVERIFY(m_cloud.script({{"type", "send_push"}, {"status", 200}, {"body", body}}));
        got = sendAndWait("send_push", pushValues());
    } else {
        // Compression, when asked for, is applied before chunking, so the gzip bytes are what the
        // chunks carry.
        const QByteArray body = compressed ? gzipped(successBodyOfSize(size)) : successBodyOfSize(size);
        QVERIFY(!body.isEmpty());
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Content-Encoding: gzip makes the client unpack the body, so the cap meets the unpacked
        // size.
        if (compressed)
            reply += "Content-Encoding: gzip\r\n";
        // A chunked reply has no Content-Length. Otherwise the length is that of the bytes sent,
        // compressed or not.
        if (chunked)
            reply += "Transfer-Encoding: chunked\r\n\r\n" + inChunks(body);
        else
            reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // The server and the client below live only in this branch, and sendAndWait returns before
        // either is destroyed.
        CannedReplyServer server(reply);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // A client of its own with no token source, pointed at the server's port.
        BackendClient backend(&m_network, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), nullptr,
                              AppSettings().backendLimits);
        got = sendAndWait(backend, "send_push", pushValues());
    }
    // read decides both arrival and the done test. A reply at the cap arrives whole, with its body
    // at exactly size bytes.
    QCOMPARE(got->arrived(), read);
    QCOMPARE(got->isDone(DoneTest::Status200AndSuccess), read);
    if (read)
        QCOMPARE(got->body.size(), size);
    else
        QCOMPARE(got->failureText(), QStringLiteral("The server's reply is larger than 4 MB"));
}

// A server that sends its status and then breaks off: what arrived must not count as the reply.
void BackendFrameTest::aBrokenTransferIsAFailureDespiteItsStatus()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            if (socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            // Promises more than it sends: the part sent is a whole "done" reply on its own.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n"
                          R"({"success":true})");
            socket->flush();
            // Closing here leaves the body short of its stated length.
            socket->disconnectFromHost();
        });
    });
    BackendClient backend(&m_network, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), nullptr,
                          AppSettings().backendLimits);
    const BackendReply reply = sendAndWait(backend, "send_push", pushValues());
    // Not arrived and not done, although the status was 200 and the bytes that came are a whole
    // {"success":true}.
    QVERIFY(!reply.arrived());
    QVERIFY(!reply.isDone(DoneTest::Status200AndSuccess));
    QVERIFY2(reply.failureText().startsWith(QLatin1String("Connection problem: ")), qPrintable(reply.failureText()));
}

// The module reuses a kept-alive connection for its next action and never sends an action twice,
// so a server closing an idle connection just as the module reuses it fails that action. Each
// client here sends its second action at another moment around the time the local cloud could
// close the connection, idle since its first.
void BackendFrameTest::aConnectionIdleForSecondsIsStillServed()
{
    // 48 clients, each with its own QNetworkAccessManager, so each keeps its own connection.
    constexpr int clients = 48;
    std::vector<std::unique_ptr<QNetworkAccessManager>> networks;
    std::vector<std::unique_ptr<BackendClient>> backends;
    // The nsecsElapsed value when each first reply came, or -1 until then.
    std::vector<qint64> answeredAt(clients, -1);
    std::vector<std::optional<BackendReply>> second(clients);
    QElapsedTimer clock;
    clock.start();
    QObject context;
    for (int i = 0; i < clients; ++i) {
        networks.push_back(std::make_unique<QNetworkAccessManager>());
        backends.push_back(std::make_unique<BackendClient>(networks.back().get(),
                                                           QUrl(qEnvironmentVariable("BREVLO_BACKEND_URL")), nullptr,
                                                           AppSettings().backendLimits));
        // The first action on each client opens its connection.
        backends.back()->send("send_push", pushValues(), &context,
                              [&, i](const BackendReply&) { answeredAt[i] = clock.nsecsElapsed(); });
    }
    // All first replies are in before any second action is timed.
    QVERIFY(QTest::qWaitFor([&] { return std::count(answeredAt.begin(), answeredAt.end(), -1) == 0; }, 30000));
    for (int i = 0; i < clients; ++i) {
        // The milliseconds from now until 4900 + 5·i ms after client i's first reply. For example,
        // client 3 answered 100 ms ago, so it waits −100 + 4900 + 15 = 4815 ms. Together the 48
        // clients cover 4900 to 5135 ms of idle time.
        const qint64 at = (answeredAt[i] - clock.nsecsElapsed()) / 1000000 + 4900 + i * 5;
        // PreciseTimer keeps the 5 ms steps apart, and a time already past fires at once.
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(at, 0)), Qt::PreciseTimer, &context, [&, i] {
            backends[i]->send("send_push", pushValues(), &context, [&, i](const BackendReply& r) { second[i] = r; });
        });
    }
    // Allows 60 s for all the second replies.
    QVERIFY(QTest::qWaitFor([&] { return std::count(second.begin(), second.end(), std::nullopt) == 0; }, 60000));
    QStringList failed;
    for (int i = 0; i < clients; ++i) {
        // Any second action that did not arrive is listed with its index and failure text.
        if (!second[i]->arrived())
            failed << QString::number(i) + u' ' + second[i]->failureText();
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
}

// Work the event loop already holds (a frame about to be drawn, say) does not hold a scan's
// request back: the request is on its way before that work runs, and is answered as usual.
void BackendFrameTest::aRequestLeavesBeforeWorkAlreadyWaiting()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // A read without send_push in it gets no answer; the read that holds it gets a complete done
    // reply.
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            if (!socket->readAll().contains("send_push"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n"
                          R"({"success":true})");
        });
    });
    // A manager of its own: no kept-alive connection, so the request opens one.
    QNetworkAccessManager network;
    BackendClient backend(&network, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), nullptr,
                          AppSettings().backendLimits);
    QObject context;
    std::optional<bool> connectedBeforeTheWork;
    // This queued work is posted before send. It runs on the next pass of the event loop and waits
    // up to 5 s for the server to see a connection, which it can only see if send had started
    // connecting before the event loop took that work up.
    QMetaObject::invokeMethod(
        &context, [&] { connectedBeforeTheWork = server.waitForNewConnection(5000); }, Qt::QueuedConnection);
    std::optional<BackendReply> reply;
    // send is called after the work was queued.
    backend.send("send_push", pushValues(), &context, [&](const BackendReply& r) { reply = r; });

    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 30000);
    // The queued work ran and saw the connection.
    QVERIFY(connectedBeforeTheWork.has_value());
    QVERIFY(*connectedBeforeTheWork);
    // The reply is still read as done.
    QVERIFY2(reply->isDone(DoneTest::Status200AndSuccess), qPrintable(reply->failureText()));
}

bool BackendFrameTest::signIn(const QString& email)
{
    std::optional<firebase::Result<firebase::User>> signedIn;
    QObject context;
    m_auth->signInWithEmailAndPassword(email, m_password, &context,
                                       [&](firebase::Result<firebase::User> r) { signedIn = r; });
    // True only when sign-in finished within 15 s and succeeded.
    return QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000) && signedIn->ok();
}

// Short limits, so that each case ends in a few seconds: 0.5 s of silence, 1.5 s in all.
void BackendFrameTest::timeLimits_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("answered");

    // The done body is padded with trailing spaces, so a trickled reply takes many steps.
    const QString done = QStringLiteral(R"j({"success":true}                    )j");
    // No headers ever come, so only the silence limit can end this.
    QTest::newRow("headers never come") << QJsonObject{{"headersNever", true}} << false;
    // 1200 ms of silence is past the 500 ms limit.
    QTest::newRow("reply starts after the silence limit") << QJsonObject{{"delayMs", 1200}} << false;
    // Each 150 ms gap is under the silence limit, so only the 1.5 s total can end this one.
    QTest::newRow("reply trickles past the total limit")
        << QJsonObject{{"status", 200}, {"body", done}, {"trickleMs", 150}} << false;
    QTest::newRow("slow but steady reply within the limits")
        << QJsonObject{{"status", 200}, {"body", done}, {"trickleMs", 20}} << true;
    // 200 ms before the reply is within the 500 ms silence limit.
    QTest::newRow("late start within the silence limit") << QJsonObject{{"delayMs", 200}} << true;
}

void BackendFrameTest::timeLimits()
{
    QFETCH(QJsonObject, script);
    QFETCH(bool, answered);

    // Its own client with 500 ms silence and 1500 ms total, in that order, and no token source.
    BackendClient backend(&m_network, QUrl(qEnvironmentVariable("BREVLO_BACKEND_URL")), nullptr,
                          {std::chrono::milliseconds(500), std::chrono::milliseconds(1500)});
    script.insert("type", "send_push");
    QVERIFY(m_cloud.script(script));
    const BackendReply reply = sendAndWait(backend, "send_push", pushValues());

    // Sent exactly once, even when a time limit ended the wait: a timed-out action is not sent
    // again.
    QCOMPARE(m_cloud.requests("send_push").size(), qsizetype(1));
    if (answered) {
        QVERIFY2(reply.arrived(), qPrintable(reply.transportError));
        // Answered rows arrive with a real status, not 0.
        QVERIFY(reply.status != 0);
        return;
    }
    QVERIFY(!reply.arrived());
    // A time limit gives this fixed text.
    QCOMPARE(reply.failureText(), QStringLiteral("Connection problem: the server did not answer in time"));
}

// A refused session is refreshed once and sent again; a session that stays refused, or cannot be
// renewed, reaches the caller as the 401 with the request to sign in again.
void BackendFrameTest::refusedSession_data()
{
    // refusals is how many device_check requests the local cloud answers with 401, sent is how
    // many it must record, and status is the final status the caller sees.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("disableUser");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("status");

    // The first 401 leads to one token refresh and one resend, which is accepted.
    QTest::newRow("refused once, accepted with a fresh token") << 1 << false << 2 << 200;
    // Refused twice: the resend's 401 reaches the caller, with no third try.
    QTest::newRow("refused again with a fresh token") << 2 << false << 2 << 401;
    // A disabled user cannot get a fresh token, so nothing is resent.
    QTest::newRow("user disabled: the token cannot be renewed") << 1 << true << 1 << 401;
}

void BackendFrameTest::refusedSession()
{
    QFETCH(int, refusals);
    QFETCH(bool, disableUser);
    QFETCH(int, sent);
    QFETCH(int, status);

    // A fresh account for each row, so disabling it leaves the shared test account and the other
    // rows alone.
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    const QString email = QStringLiteral("refused-%1@test.brevlo").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString uid = EmulatorAdmin(*endpoints).createUser(email, m_password);
    QVERIFY(!uid.isEmpty());
    QVERIFY(signIn(email));
    // Disabled after sign-in, so the current token is still held but cannot be renewed.
    if (disableUser)
        QVERIFY(EmulatorAdmin(*endpoints).disableUser(uid));
    // times limits the scripted 401 to that many device_check requests.
    QVERIFY(m_cloud.script(QJsonObject{{"type", "device_check"},
                                       {"status", 401},
                                       {"json", QJsonObject{{"success", false}, {"error", "Unauthorized"}}},
                                       {"times", refusals}}));

    const ActionValues check{
        {"uid", uid}, {"deviceId", "d-1"}, {"deviceName", "TILL (Windows)"}, {"platform", "windows"}};
    const BackendReply reply = sendAndWait("device_check", check);
    // Signed out at once, before any check can end the test, so later tests start signed out.
    m_auth->signOut();

    QCOMPARE(m_cloud.requests("device_check").size(), qsizetype(sent));
    QCOMPARE(reply.status, status);
    if (status == 401) {
        // The caller sees signInAgainText in place of the script's own "Unauthorized" error.
        QCOMPARE(reply.text("error"), BackendReply::signInAgainText());
        QCOMPARE(reply.failureText(), QStringLiteral("Exception: ") + BackendReply::signInAgainText());
    }
}

// Nothing scripted: the local cloud itself refuses the token of an account disabled or deleted
// since the last action it accepted from that same token.
void BackendFrameTest::accountClosedMidSession_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("disabled") << false;
    QTest::newRow("deleted") << true;
}

void BackendFrameTest::accountClosedMidSession()
{
    QFETCH(bool, deleted);
    // Again a fresh account for each row, created and signed in here.
    const auto endpoints = EmulatorAdmin::endpointsFromEnvironment();
    const QString email = QStringLiteral("closed-%1@test.brevlo").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString uid = EmulatorAdmin(*endpoints).createUser(email, m_password);
    QVERIFY(!uid.isEmpty());
    QVERIFY(signIn(email));
    // The first action is accepted, so the token is known to be good before the account changes.
    QCOMPARE(sendAndWait("send_push", pushValues()).status, 200);

    // Disables or deletes the account while its token is still held.
    QVERIFY(deleted ? EmulatorAdmin(*endpoints).deleteUser(uid) : EmulatorAdmin(*endpoints).disableUser(uid));
    // Same token, which the local cloud now refuses on its own.
    const BackendReply reply = sendAndWait("send_push", pushValues());
    m_auth->signOut();

    // The caller gets the 401 with the sign-in-again text.
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.failureText(), QStringLiteral("Exception: ") + BackendReply::signInAgainText());
    // The session cannot be renewed, so the refused action is not sent again.
    QCOMPARE(m_cloud.requests("send_push").size(), qsizetype(2));
}

// Runs under a QCoreApplication, whose event loop drives the network replies and timers these
// tests wait on.
QTEST_GUILESS_MAIN(BackendFrameTest)
#include "backend_frame_test.moc"
