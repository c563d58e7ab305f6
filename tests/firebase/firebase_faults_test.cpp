// How the client meets a broken or silent server: every call ends with a clear error.
#include "await_result.h"
#include "debug_capture.h"
#include "firebase_under_test.h"
#include "scripted_http_server.h"

#include <QTcpServer>
#include <QTest>

using namespace firebase;
using Response = ScriptedHttpServer::Response;

// Registers Response as a metatype so that brokenReplies_data can use it as a column type.
Q_DECLARE_METATYPE(ScriptedHttpServer::Response)

namespace {

// Puts Auth and Firestore at one address, so a single scripted server answers every call.
EndpointConfig bothAt(const QString& hostAndPort)
{
    return EndpointConfig{hostAndPort, hostAndPort};
}

// A reply with the given status, body and content type; its kind is left at the default.
Response reply(int status, const QByteArray& body, const QByteArray& contentType = "application/json")
{
    Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    return response;
}

// Only the kind is set, for replies that fail through the way they are sent rather than through
// their content.
Response ofKind(Response::Kind kind)
{
    Response response;
    response.kind = kind;
    return response;
}

// An error body in the shape the auth service uses, with the message both at the top and in
// errors[0]; serviceErrorCodes checks the code and text made from it.
QByteArray authError(const QByteArray& message)
{
    return R"({"error":{"code":400,"message":")" + message + R"(","errors":[{"message":")" + message +
           R"(","reason":"invalid","domain":"global"}]}})";
}

// A successful sign-in; idTokenTravelsAndSecretsStayOutOfTheLog searches the log for its token
// strings.
const QByteArray signedInReply = R"({"localId":"uid-1","email":"a@example.com","idToken":"id-token-secret",)"
                                 R"("refreshToken":"refresh-token-secret","expiresIn":"3600"})";

std::optional<Result<User>> signIn(FirebaseUnderTest& firebase, const QString& password = QStringLiteral("pw"))
{
    return awaitResult<User>([&](QObject* context, Callback<User> done) {
        firebase.auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), password, context, done);
    });
}

std::optional<Result<DocumentSnapshot>> getDocument(FirebaseUnderTest& firebase)
{
    return awaitResult<DocumentSnapshot>([&](QObject* context, Callback<DocumentSnapshot> done) {
        firebase.firestore.getDocument(QStringLiteral("stores/S1"), context, done);
    });
}

} // namespace

class FirebaseFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void deadPort();
    void brokenReplies_data();
    void brokenReplies();
    void serviceErrorCodes_data();
    void serviceErrorCodes();
    void firestoreErrorKeepsItsStatus();
    void idTokenTravelsAndSecretsStayOutOfTheLog();
    void closedContextGetsNoCallback();
    void refusedTokenIsRefreshedOnce_data();
    void refusedTokenIsRefreshedOnce();
};

// Listening and then closing yields a port where nothing listens, so connecting is refused. Auth
// must report this as network-request-failed and Firestore as UNAVAILABLE.
void FirebaseFaultsTest::deadPort()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString deadHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    FirebaseUnderTest firebase(bothAt(deadHost), QStringLiteral("demo-brevlo"));
    QVERIFY(firebase.initialized);
    const auto user = signIn(firebase);
    QVERIFY(user && !user->ok());
    QCOMPARE(user->error().code, QStringLiteral("network-request-failed"));
    const auto document = getDocument(firebase);
    QVERIFY(document && !document->ok());
    QCOMPARE(document->error().code, QStringLiteral("UNAVAILABLE"));
}

// Each row sends the same broken reply to every request and gives the code expected from Auth and
// from Firestore. A timeout must end Firestore with DEADLINE_EXCEEDED, while a dropped connection
// gives UNAVAILABLE.
void FirebaseFaultsTest::brokenReplies_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("authCode");
    QTest::addColumn<QString>("firestoreCode");

    QTest::newRow("connection dropped") << ofKind(Response::Kind::Drop) << "network-request-failed"
                                        << "UNAVAILABLE";
    QTest::newRow("no answer beyond the timeout") << ofKind(Response::Kind::Silence) << "network-request-failed"
                                                  << "DEADLINE_EXCEEDED";
    // A valid body, 200 spaces and then {}, sent trickling, so the total limit runs out before the
    // reply is complete.
    Response trickling = reply(200, QByteArray(200, ' ') + "{}");
    trickling.kind = Response::Kind::Trickle;
    QTest::newRow("reply trickling beyond the total limit") << trickling << "network-request-failed"
                                                            << "DEADLINE_EXCEEDED";
    // Firestore maps a 500 to INTERNAL and a 502 to UNAVAILABLE, while Auth answers both with
    // internal-error.
    QTest::newRow("500 HTML page") << reply(500, "<html><body>Internal error</body></html>", "text/html")
                                   << "internal-error"
                                   << "INTERNAL";
    QTest::newRow("502 empty body") << reply(502, "", "text/plain") << "internal-error"
                                    << "UNAVAILABLE";
    // A 200 whose body is not the expected JSON counts as an internal error for both services.
    QTest::newRow("200 not JSON") << reply(200, "<html>ok</html>", "text/html") << "internal-error"
                                  << "INTERNAL";
    QTest::newRow("200 truncated JSON") << reply(200, R"({"idToken":"abc)") << "internal-error"
                                        << "INTERNAL";
    QTest::newRow("200 JSON of another shape") << reply(200, R"({"unexpected":true})") << "internal-error"
                                               << "INTERNAL";
}

void FirebaseFaultsTest::brokenReplies()
{
    QFETCH(Response, response);
    QFETCH(QString, authCode);
    QFETCH(QString, firestoreCode);

    ScriptedHttpServer server([&](const ScriptedHttpServer::Request&) { return response; });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));
    // Short limits of 300 ms and 1500 ms make the Silence and Trickle rows run out quickly.
    firebase.app.setTimeLimits({std::chrono::milliseconds(300), std::chrono::milliseconds(1500)});

    const auto user = signIn(firebase);
    QVERIFY(user && !user->ok());
    QCOMPARE(user->error().code, authCode);
    QVERIFY(!user->error().message.isEmpty());
    // A failed sign-in must leave no current user.
    QVERIFY(!firebase.auth.currentUser());

    const auto document = getDocument(firebase);
    QVERIFY(document && !document->ok());
    QCOMPARE(document->error().code, firestoreCode);
    QVERIFY(!document->error().message.isEmpty());
}

// Codes the emulator does not produce, as the production service sends them.
void FirebaseFaultsTest::serviceErrorCodes_data()
{
    // Each row pairs a service message with the code and text the caller gets. A known code maps
    // to a fixed text, and "CODE : detail" keeps the detail as the text. An unlisted code becomes
    // lower case with hyphens, and a sentence with no code gives internal-error with the sentence
    // itself as the text.
    QTest::addColumn<QByteArray>("serviceMessage");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("e-mail enumeration protection") << QByteArray("INVALID_LOGIN_CREDENTIALS") << "invalid-credential"
                                                   << "The e-mail address or the password is wrong.";
    QTest::newRow("code with detail")
        << QByteArray("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled.")
        << "too-many-requests"
        << "Access to this account has been temporarily disabled.";
    QTest::newRow("provider off") << QByteArray("OPERATION_NOT_ALLOWED") << "operation-not-allowed"
                                  << "E-mail and password sign-in is not enabled for this project.";
    QTest::newRow("password sign-in off") << QByteArray("PASSWORD_LOGIN_DISABLED") << "operation-not-allowed"
                                          << "E-mail and password sign-in is not enabled for this project.";
    QTest::newRow("unlisted code") << QByteArray("WEAK_PASSWORD : Password should be at least 6 characters")
                                   << "weak-password"
                                   << "Password should be at least 6 characters";
    QTest::newRow("plain sentence") << QByteArray("API key not valid. Please pass a valid API key.") << "internal-error"
                                    << "API key not valid. Please pass a valid API key.";
}

void FirebaseFaultsTest::serviceErrorCodes()
{
    QFETCH(QByteArray, serviceMessage);
    QFETCH(QString, code);
    QFETCH(QString, message);

    // Every request gets a 400 carrying the row's message.
    ScriptedHttpServer server(
        [&](const ScriptedHttpServer::Request&) { return reply(400, authError(serviceMessage)); });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));
    const auto user = signIn(firebase);
    QVERIFY(user && !user->ok());
    QCOMPARE(user->error().code, code);
    QCOMPARE(user->error().message, message);
}

// This Firestore error arrives as a JSON array holding an error object. The status string, not the
// numeric 400, must become the code, and the message must pass through unchanged.
void FirebaseFaultsTest::firestoreErrorKeepsItsStatus()
{
    ScriptedHttpServer server([](const ScriptedHttpServer::Request&) {
        return reply(400, R"([{"error":{"code":400,"message":"The query requires an index.",)"
                          R"("status":"FAILED_PRECONDITION"}}])");
    });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));
    const auto result = awaitResult<QuerySnapshot>([&](QObject* context, Callback<QuerySnapshot> done) {
        firebase.firestore.runQuery(Query(QStringLiteral("payouts"))
                                        .where(QStringLiteral("staffId"), Query::Operator::Equal, QStringLiteral("u")),
                                    context, done);
    });
    QVERIFY(result && !result->ok());
    QCOMPARE(result->error().code, QStringLiteral("FAILED_PRECONDITION"));
    QCOMPARE(result->error().message, QStringLiteral("The query requires an index."));
}

void FirebaseFaultsTest::idTokenTravelsAndSecretsStayOutOfTheLog()
{
    // Sign-in succeeds and every other request gets a 500. The read therefore fails, but its
    // request, the second one, still shows which header was sent.
    ScriptedHttpServer server([](const ScriptedHttpServer::Request& request) {
        if (request.target.contains("accounts:signInWithPassword"))
            return reply(200, signedInReply);
        return reply(500, "<html>down</html>", "text/html");
    });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));

    DebugCapture debug;
    const auto user = signIn(firebase, QStringLiteral("password-secret"));
    const auto document = getDocument(firebase);

    QVERIFY(user && user->ok());
    QVERIFY(document && !document->ok());
    QCOMPARE(server.requests().size(), 2);
    // The read must carry the ID token from the sign-in reply as a Bearer authorization header.
    QCOMPARE(server.requests().at(1).headers.value("authorization"), QByteArray("Bearer id-token-secret"));
    // No captured debug message may contain the password given to signIn, the tokens of
    // signedInReply or the string test-api-key.
    for (const QString& message : debug.messages()) {
        for (const char* secret : {"password-secret", "test-api-key", "id-token-secret", "refresh-token-secret"})
            QVERIFY2(!message.contains(QLatin1String(secret)), qPrintable(message));
    }
}

void FirebaseFaultsTest::closedContextGetsNoCallback()
{
    // The callback's context object is destroyed before the reply arrives. The callback must not
    // run, yet the sign-in must still take effect.
    ScriptedHttpServer server([](const ScriptedHttpServer::Request&) { return reply(200, signedInReply); });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));

    bool called = false;
    auto screen = std::make_unique<QObject>();
    firebase.auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"), screen.get(),
                                             [&](Result<User>) { called = true; });
    screen.reset();
    // The reply still signs the user in; only the closed screen hears nothing.
    QTRY_VERIFY(firebase.auth.currentUser().has_value());
    QVERIFY(!called);
}

void FirebaseFaultsTest::refusedTokenIsRefreshedOnce_data()
{
    // refusals is how many Firestore reads get a 401, and refreshRefused makes the token refresh
    // fail. bearers lists the authorization headers of the reads in order, and code is the read's
    // error, empty for success.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("refreshRefused");
    QTest::addColumn<QByteArrayList>("bearers");
    QTest::addColumn<QString>("code");

    QTest::newRow("refused once, read with the fresh token")
        << 1 << false << QByteArrayList{"Bearer id-token-secret", "Bearer fresh-token"} << QString();
    QTest::newRow("fresh token refused as well")
        << 2 << false << QByteArrayList{"Bearer id-token-secret", "Bearer fresh-token"} << "UNAUTHENTICATED";
    QTest::newRow("session revoked: no fresh token")
        << 1 << true << QByteArrayList{"Bearer id-token-secret"} << "UNAUTHENTICATED";
}

void FirebaseFaultsTest::refusedTokenIsRefreshedOnce()
{
    QFETCH(int, refusals);
    QFETCH(bool, refreshRefused);
    QFETCH(QByteArrayList, bearers);
    QFETCH(QString, code);

    // Counts Firestore reads across the whole test. With refusals 1, the first read gets a 401 and
    // the retry with the fresh token succeeds. With 2, the retry is refused too, and the row's two
    // bearers mean no third read may follow.
    int refused = 0;
    ScriptedHttpServer server([&](const ScriptedHttpServer::Request& request) {
        if (request.target.contains("accounts:signInWithPassword"))
            return reply(200, signedInReply);
        // The token refresh reply uses snake_case field names, unlike the sign-in reply.
        if (request.target.contains("/token"))
            return refreshRefused
                       ? reply(400, authError("TOKEN_EXPIRED"))
                       : reply(200, R"({"id_token":"fresh-token","refresh_token":"r2","expires_in":"3600"})");
        if (refused++ < refusals)
            return reply(401, R"({"error":{"code":401,"message":"Unauthenticated","status":"UNAUTHENTICATED"}})");
        // A missing document is a successful read, so the rows with an empty code expect no error.
        return reply(200, R"([{"missing":"projects/demo-brevlo/databases/(default)/documents/stores/S1",)"
                          R"("readTime":"2026-01-01T00:00:00Z"}])");
    });
    FirebaseUnderTest firebase(bothAt(server.hostAndPort()), QStringLiteral("demo-brevlo"));
    const auto user = signIn(firebase);
    QVERIFY(user && user->ok());
    const auto document = getDocument(firebase);

    QVERIFY(document);
    // A successful read is compared as an empty code.
    QCOMPARE(document->ok() ? QString() : document->error().code, code);
    QByteArrayList sent;
    for (const auto& request : server.requests()) {
        // Only Firestore reads are counted, which leaves out the sign-in and token refresh
        // requests.
        if (request.target.contains("/documents:"))
            sent.append(request.headers.value("authorization"));
    }
    QCOMPARE(sent, bearers);
}

QTEST_GUILESS_MAIN(FirebaseFaultsTest)
#include "firebase_faults_test.moc"
