// Initialising the default app, and what the services do before it is initialised.
#include "await_result.h"

#include "firebase/auth.h"
#include "firebase/firebase_app.h"
#include "firebase/firestore.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace firebase;

namespace {

// Options with every field filled. Each data row overrides at most one field, so a row fails only
// because of that field or its hosts.
FirebaseOptions validOptions()
{
    return FirebaseOptions{QStringLiteral("AIzaSyD-test_key0123456789abcdefghijklmn"),
                           QStringLiteral("1:1234567890:web:abcdef"),
                           QStringLiteral("1234567890"),
                           QStringLiteral("demo-brevlo"),
                           QStringLiteral("demo-brevlo.firebaseapp.com"),
                           QStringLiteral("demo-brevlo.appspot.com"),
                           QStringLiteral("G-TEST")};
}

} // namespace

// Each private slot runs as one test; initializeApp runs once for every row that
// initializeApp_data adds.
class FirebaseAppTest : public QObject {
    Q_OBJECT

private slots:
    void initializeApp_data();
    void initializeApp();
    void secondInitializationIsRefused();
    void servicesFailBeforeInitialization();
};

// The columns are the option to override and its new value, the two emulator hosts, and the
// expected error code, which is empty for success.
void FirebaseAppTest::initializeApp_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("authHost");
    QTest::addColumn<QString>("firestoreHost");
    QTest::addColumn<QString>("code");

    // Default-constructed and therefore empty; rows ending in ok expect initialization to succeed.
    const QString ok;
    // Empty hosts name no emulator, which is what this row calls production.
    QTest::newRow("valid, production") << ""
                                       << ""
                                       << ""
                                       << "" << ok;
    QTest::newRow("valid, IPv4 emulators") << ""
                                           << ""
                                           << "127.0.0.1:9099"
                                           << "127.0.0.1:8080" << ok;
    QTest::newRow("valid, named loopback") << ""
                                           << ""
                                           << "localhost:9099"
                                           << "localhost:8080" << ok;
    QTest::newRow("valid, IPv6 loopback") << ""
                                          << ""
                                          << "[::1]:9099"
                                          << "" << ok;
    // An empty measurementId is still accepted.
    QTest::newRow("valid, optional options empty") << "measurementId"
                                                   << ""
                                                   << ""
                                                   << "" << ok;
    QTest::newRow("no API key") << "apiKey"
                                << ""
                                << ""
                                << ""
                                << "invalid-app-options";
    // A key containing a space, or the characters of the next row, is refused with
    // invalid-app-options.
    QTest::newRow("API key with a space") << "apiKey"
                                          << "AIza key"
                                          << ""
                                          << ""
                                          << "invalid-app-options";
    QTest::newRow("API key that breaks a URL") << "apiKey"
                                               << "key&x=1"
                                               << ""
                                               << ""
                                               << "invalid-app-options";
    // Whitespace alone counts as no app id.
    QTest::newRow("no app id") << "appId"
                               << "  "
                               << ""
                               << ""
                               << "invalid-app-options";
    QTest::newRow("no project id") << "projectId"
                                   << ""
                                   << ""
                                   << ""
                                   << "invalid-app-options";
    QTest::newRow("project id with a slash") << "projectId"
                                             << "demo/other"
                                             << ""
                                             << ""
                                             << "invalid-app-options";
    // The valid rows use loopback hosts with a port. These rows expect invalid-emulator-host for
    // another computer's address, a public host name, a host with no port, and port 70000, which
    // is above the TCP maximum of 65535.
    QTest::newRow("emulator on another computer") << ""
                                                  << ""
                                                  << "10.0.0.5:9099"
                                                  << ""
                                                  << "invalid-emulator-host";
    QTest::newRow("emulator by host name") << ""
                                           << ""
                                           << ""
                                           << "example.com:8080"
                                           << "invalid-emulator-host";
    QTest::newRow("emulator without port") << ""
                                           << ""
                                           << ""
                                           << "127.0.0.1"
                                           << "invalid-emulator-host";
    QTest::newRow("emulator port out of range") << ""
                                                << ""
                                                << "127.0.0.1:70000"
                                                << ""
                                                << "invalid-emulator-host";
}

void FirebaseAppTest::initializeApp()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, authHost);
    QFETCH(QString, firestoreHost);
    QFETCH(QString, code);

    FirebaseOptions options = validOptions();
    // The row's field names the one option that value replaces; an empty field, as in the emulator
    // rows, keeps validOptions() unchanged.
    if (field == QLatin1String("apiKey"))
        options.apiKey = value;
    else if (field == QLatin1String("appId"))
        options.appId = value;
    else if (field == QLatin1String("projectId"))
        options.projectId = value;
    else if (field == QLatin1String("measurementId"))
        options.measurementId = value;

    QNetworkAccessManager network;
    // The endpoints are fixed when the app is built; the result of initializeApp() then reports
    // host errors together with option errors.
    FirebaseApp app(&network, EndpointConfig{authHost, firestoreHost});
    const auto result = app.initializeApp(options);
    if (code.isEmpty()) {
        QVERIFY2(result.ok(), describe(result).constData());
        QVERIFY(app.isInitialized());
        return;
    }
    // A refused initialization must name its code, carry a message and leave the app
    // uninitialized.
    QVERIFY(!result.ok());
    QCOMPARE(result.error().code, code);
    QVERIFY(!result.error().message.isEmpty());
    QVERIFY(!app.isInitialized());
}

// A second initializeApp() is refused with duplicate-app even when its options differ, and the
// first options stay in force, keeping the project id demo-brevlo.
void FirebaseAppTest::secondInitializationIsRefused()
{
    QNetworkAccessManager network;
    FirebaseApp app(&network, EndpointConfig{});
    QVERIFY(app.initializeApp(validOptions()).ok());
    FirebaseOptions other = validOptions();
    other.projectId = QStringLiteral("demo-other");
    const auto second = app.initializeApp(other);
    QVERIFY(!second.ok());
    QCOMPARE(second.error().code, QStringLiteral("duplicate-app"));
    QCOMPARE(app.options().value().projectId, QStringLiteral("demo-brevlo"));
}

void FirebaseAppTest::servicesFailBeforeInitialization()
{
    QNetworkAccessManager network;
    FirebaseApp app(&network, EndpointConfig{});
    // The services are built on an app that was never initialized, and each call must still answer
    // through its callback with no-app.
    Auth auth(&app);
    Firestore firestore(&app, &auth);

    const auto user = awaitResult<User>([&](QObject* context, Callback<User> done) {
        auth.signInWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"), context, done);
    });
    // An empty optional fails this check, and so does a successful result.
    QVERIFY(user && !user->ok());
    QCOMPARE(user->error().code, QStringLiteral("no-app"));

    const auto reset = awaitResult<void>([&](QObject* context, Callback<void> done) {
        auth.sendPasswordResetEmail(QStringLiteral("a@example.com"), context, done);
    });
    QVERIFY(reset && !reset->ok());
    QCOMPARE(reset->error().code, QStringLiteral("no-app"));

    const auto document = awaitResult<DocumentSnapshot>([&](QObject* context, Callback<DocumentSnapshot> done) {
        firestore.getDocument(QStringLiteral("stores/S1"), context, done);
    });
    QVERIFY(document && !document->ok());
    QCOMPARE(document->error().code, QStringLiteral("no-app"));

    // Firestore writes fail in the same way as reads.
    const auto added = awaitResult<QString>([&](QObject* context, Callback<QString> done) {
        firestore.addDocument(QStringLiteral("suggestions"), {{QStringLiteral("message"), QStringLiteral("hi")}},
                              context, done);
    });
    QVERIFY(added && !added->ok());
    QCOMPARE(added->error().code, QStringLiteral("no-app"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives the network manager its
// event loop.
QTEST_GUILESS_MAIN(FirebaseAppTest)
#include "firebase_app_test.moc"
