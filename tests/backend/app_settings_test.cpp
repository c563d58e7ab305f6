// Settings: the file's values, and the environment over them.

#include "app_settings.h"
#include "firebase_setup.h"

#include <firebase/firebase_app.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Settings file text for environmentOverridesTheFile. Its firebase block sets apiKey, projectId
// and firestoreEmulatorHost, and it also sets backendUrl and supportEmail, but it has no appId.
// Each value differs from what the environment sets in that test, so every compared field shows
// which source it came from.
const char kSettingsFile[] = "{\"firebase\":{\"apiKey\":\"file-key\",\"projectId\":\"file-project\","
                             "\"firestoreEmulatorHost\":\"127.0.0.1:1\"},"
                             "\"backendUrl\":\"http://127.0.0.1:2\",\"supportEmail\":\"help@file\"}";

// The settings loaded from a file holding json, as the module loads them.
AppSettings loadedFrom(const QJsonObject& json)
{
    // The folder and the file in it are removed when this function returns. load runs in the
    // return expression, so it reads the file before that happens.
    QTemporaryDir folder;
    QFile file(folder.filePath("settings.json"));
    // qFatal ends the run here because QVERIFY returns from its function, so it can only be used
    // in a function that returns void.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(QJsonDocument(json).toJson());
    // Closing flushes the written bytes before load opens the file by name.
    file.close();
    // load is given the folder, not the file: it finds settings.json inside it, as every test here
    // that writes a file relies on.
    return AppSettings::load(folder.path());
}

// Firebase options that initialise, with the emulators' hosts.
QJsonObject firebaseWithEmulators(const QString& authHost, const QString& firestoreHost)
{
    // Both hosts are taken as arguments so emulatorHostRule can put the host under test in one
    // option and a loopback address in the other.
    return QJsonObject{{"apiKey", "AIzaSyD-test_key0123456789abcdefghijklmn"},
                       {"appId", "1:1234567890:web:abcdef"},
                       {"messagingSenderId", "1234567890"},
                       {"projectId", "demo-brevlo"},
                       {"authEmulatorHost", authHost},
                       {"firestoreEmulatorHost", firestoreHost}};
}
} // namespace

// Tests of AppSettings: how a file and the environment combine, which addresses and emulator hosts
// are accepted, and how time limits are read. Each test that needs a file writes its own into a
// temporary folder, and any variable a test sets is unset again before its checks.
class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void environmentOverridesTheFile()
    {
        // The file is written here rather than with loadedFrom, because this test reaches it
        // through the settings variable instead of the folder argument.
        QTemporaryDir folder;
        QFile file(folder.filePath("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSettingsFile);
        file.close();

        // The variable names the file itself, and load is then given a folder that does not exist,
        // so the file's values can only come in through this variable.
        qputenv("BREVLO_SETTINGS", file.fileName().toUtf8());
        // The project ID and the Firestore emulator host are set to values unlike the file's, to
        // show the environment wins field by field.
        qputenv("BREVLO_FIREBASE_PROJECT_ID", "env-project");
        qputenv("FIRESTORE_EMULATOR_HOST", "127.0.0.1:3");
        // An empty value, set on purpose: the check below shows that a variable that exists but is
        // empty still replaces the file's support email.
        qputenv("BREVLO_SUPPORT_EMAIL", "");
        const AppSettings settings = AppSettings::load(QStringLiteral("/nowhere"));
        // Unset straight after load, before any check can end the test early, so no later test in
        // this process inherits them.
        for (const char* name :
             {"BREVLO_SETTINGS", "BREVLO_FIREBASE_PROJECT_ID", "FIRESTORE_EMULATOR_HOST", "BREVLO_SUPPORT_EMAIL"})
            qunsetenv(name);

        // No variable sets the API key, so the file's value stands beside the overridden ones.
        QCOMPARE(settings.firebase.apiKey, QStringLiteral("file-key"));
        QCOMPARE(settings.firebase.projectId, QStringLiteral("env-project"));
        QCOMPARE(settings.firebase.firestoreEmulatorHost, QStringLiteral("127.0.0.1:3"));
        QCOMPARE(settings.backendUrl, QUrl(QStringLiteral("http://127.0.0.1:2")));
        QCOMPARE(settings.supportEmail, QString()); // set but empty still overrides
        // Neither source sets the app ID, so it stays an empty string and the load still succeeds.
        QCOMPARE(settings.firebase.appId, QString());
    }

    void addressRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("https elsewhere") << "backendUrl"
                                         << "https://api.brevlo.example/v1" << true;
        QTest::newRow("http to 127.0.0.1") << "backendUrl"
                                           << "http://127.0.0.1:18300" << true;
        QTest::newRow("http to localhost") << "mapsUrl"
                                           << "http://LOCALHOST:8080" << true;
        QTest::newRow("http to ::1") << "webHostUrl"
                                     << "http://[::1]:8080/" << true;
        // An empty address counts as not set and raises no problem.
        QTest::newRow("not set") << "chatSupportUrl"
                                 << "" << true;
        QTest::newRow("plain http backend elsewhere") << "backendUrl"
                                                      << "http://api.brevlo.example" << false;
        QTest::newRow("plain http web host on the LAN") << "webHostUrl"
                                                        << "http://192.168.1.10" << false;
        QTest::newRow("plain http maps") << "mapsUrl"
                                         << "http://maps.example" << false;
        QTest::newRow("plain http chat") << "chatSupportUrl"
                                         << "http://chat.example/support" << false;
        QTest::newRow("loopback name as a subdomain") << "backendUrl"
                                                      << "http://127.0.0.1.evil.example" << false;
        QTest::newRow("another scheme") << "backendUrl"
                                        << "ftp://127.0.0.1/" << false;
        QTest::newRow("https without a host") << "backendUrl"
                                              << "https:///ordana" << false;
        // localhost with a trailing dot is not taken as the loopback name.
        QTest::newRow("loopback name with a trailing dot") << "backendUrl"
                                                           << "http://localhost.:8080" << false;
        QTest::newRow("IPv4 in IPv6 loopback") << "mapsUrl"
                                               << "http://[::ffff:127.0.0.1]:8080" << true;
        QTest::newRow("user-info to loopback") << "backendUrl"
                                               << "http://user:pw@127.0.0.1:2" << false;
        QTest::newRow("user-info over https") << "webHostUrl"
                                              << "https://user@w.example/" << false;
        // A bare @ with nothing before it still counts as user-info and is refused.
        QTest::newRow("empty user-info") << "mapsUrl"
                                         << "http://@127.0.0.1:8080" << false;
        QTest::newRow("backslash before @") << "chatSupportUrl"
                                            << "http://chat.example\\@127.0.0.1/support" << false;
        // QChar(0) is appended so the NUL stays inside the string, since in a plain literal it
        // would end the text. Both orders are refused, whichever side of the NUL holds the
        // loopback address.
        QTest::newRow("NUL before @, loopback first")
            << "backendUrl" << QStringLiteral("http://127.0.0.1") + QChar(0) + "@example.com:8080" << false;
        QTest::newRow("NUL before @, loopback last")
            << "backendUrl" << QStringLiteral("http://example.com") + QChar(0) + "@127.0.0.1:8080" << false;
        // The CR LF and the text after it sit in the path of a loopback address, yet the row is
        // refused.
        QTest::newRow("CR LF in the path") << "webHostUrl"
                                           << "http://127.0.0.1:8080/\r\nHost: example.com" << false;
        // A NUL written as %00 is refused even over https.
        QTest::newRow("encoded NUL in the path") << "chatSupportUrl"
                                                 << "https://c.example/%00" << false;
    }

    void addressRule()
    {
        QFETCH(QString, key);
        QFETCH(QString, address);
        QFETCH(bool, accepted);

        // All four address keys start with https values that pass. The last pair replaces the one
        // under test, because QJsonObject keeps the later of two equal keys, so only that key can
        // cause a problem.
        const AppSettings settings = loadedFrom(QJsonObject{{"backendUrl", "https://b.example"},
                                                            {"webHostUrl", "https://w.example"},
                                                            {"mapsUrl", "https://m.example"},
                                                            {"chatSupportUrl", "https://c.example"},
                                                            {key, address}});
        // addressProblem returns an empty string when every address passes, and a message
        // otherwise.
        const QString problem = settings.addressProblem();
        QCOMPARE(problem.isEmpty(), accepted);
        // A refused row must be blamed on the key under test: the message starts with that
        // setting's name.
        if (!accepted)
            QVERIFY2(problem.startsWith(QStringLiteral("The setting %1 is ").arg(key)), qPrintable(problem));
    }

    // An emulator host sends the ID token over plain http: only to this computer, judged on the
    // URLs the requests and the Listen stream use.
    void emulatorHostRule_data()
    {
        // key is the emulator option the row sets, and host is its value.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("host");
        // What requests reach, or empty when the setting is refused.
        QTest::addColumn<QString>("reached");

        // Built from QChar(0), since a NUL inside a string literal would end the text.
        const QString nul(QChar(0));
        QTest::newRow("loopback") << "firestoreEmulatorHost"
                                  << "127.0.0.1:8080"
                                  << "127.0.0.1:8080";
        // An accepted host reaches requests in lower case, so reached can differ from host.
        QTest::newRow("localhost in capitals") << "authEmulatorHost"
                                               << "LOCALHOST:9099"
                                               << "localhost:9099";
        QTest::newRow("IPv6 loopback") << "firestoreEmulatorHost"
                                       << "[::1]:8080"
                                       << "[::1]:8080";
        // A host other than this computer is refused, even though it is well formed.
        QTest::newRow("another machine") << "firestoreEmulatorHost"
                                         << "example.com:8080"
                                         << "";
        QTest::newRow("NUL then user-info, Firestore") << "firestoreEmulatorHost"
                                                       << "127.0.0.1" + nul + "@example.com:8080"
                                                       << "";
        QTest::newRow("NUL then user-info, Auth") << "authEmulatorHost"
                                                  << "127.0.0.1" + nul + "@example.com:9099"
                                                  << "";
        QTest::newRow("NUL after the port") << "firestoreEmulatorHost"
                                            << "127.0.0.1:8080" + nul + "x"
                                            << "";
        QTest::newRow("tab before the port") << "authEmulatorHost"
                                             << "127.0.0.1\t:9099"
                                             << "";
        QTest::newRow("space before the port") << "firestoreEmulatorHost"
                                               << "127.0.0.1 :8080"
                                               << "";
        QTest::newRow("CR LF") << "firestoreEmulatorHost"
                               << "127.0.0.1\r\n:8080"
                               << "";
        QTest::newRow("user-info") << "authEmulatorHost"
                                   << "evil.example@127.0.0.1:9099"
                                   << "";
        QTest::newRow("loopback as user-info") << "firestoreEmulatorHost"
                                               << "127.0.0.1:8080@example.com:80"
                                               << "";
        QTest::newRow("backslash before @") << "firestoreEmulatorHost"
                                            << "127.0.0.1\\@example.com:8080"
                                            << "";
        QTest::newRow("a path") << "firestoreEmulatorHost"
                                << "127.0.0.1:8080/x"
                                << "";
        QTest::newRow("loopback name with a trailing dot") << "authEmulatorHost"
                                                           << "localhost.:9099"
                                                           << "";
        // Without brackets, the IPv6 address cannot be told apart from its port, so the row is
        // refused.
        QTest::newRow("IPv6 without brackets") << "firestoreEmulatorHost"
                                               << "::1:8080"
                                               << "";
        // A host with no port is refused too.
        QTest::newRow("without port") << "firestoreEmulatorHost"
                                      << "127.0.0.1"
                                      << "";
    }

    void emulatorHostRule()
    {
        QFETCH(QString, key);
        QFETCH(QString, host);
        QFETCH(QString, reached);

        // The key decides which emulator option carries the row's host; the other option gets
        // otherHost.
        const bool auth = key == u"authEmulatorHost";
        // A loopback host with a port, which passes, so any refusal comes from the host under
        // test.
        const QString otherHost = QStringLiteral("127.0.0.1:1");
        const AppSettings settings = loadedFrom(QJsonObject{
            {"firebase", auth ? firebaseWithEmulators(host, otherHost) : firebaseWithEmulators(otherHost, host)}});
        QNetworkAccessManager network;
        // The app starts with default endpoints. initializeFirebase is what replaces them with
        // emulator URLs when it accepts a host.
        firebase::FirebaseApp app(&network, firebase::EndpointConfig{});
        const QString error = initializeFirebase(&app, settings.firebase);
        // For refused rows, the error begins with the environment variable that carries this
        // option, then a space, and the app is left uninitialised.
        if (reached.isEmpty()) {
            const QString variable =
                auth ? QStringLiteral("FIREBASE_AUTH_EMULATOR_HOST ") : QStringLiteral("FIRESTORE_EMULATOR_HOST ");
            QVERIFY2(error.startsWith(variable), qPrintable(error));
            QVERIFY(!app.isInitialized());
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // For accepted rows, the authority of each URL that requests are built from must equal
        // reached.
        const firebase::EndpointConfig& used = app.endpoints();
        if (auth) {
            // The Auth emulator host serves both the identity toolkit base and the secure token
            // base, so both must point at it.
            QCOMPARE(QUrl::fromEncoded(used.identityToolkitBase()).authority(), reached);
            QCOMPARE(QUrl::fromEncoded(used.secureTokenBase()).authority(), reached);
        } else {
            // The Firestore host sets the REST base and, separately, the authority the Listen
            // stream connects to, so both are checked.
            QCOMPARE(QUrl::fromEncoded(used.firestoreBase()).authority(), reached);
            QCOMPARE(used.firestoreEmulatorAuthority(), reached);
        }
    }

    // Each row gives a file's JSON, an optional environment variable with its value, and the
    // expected backend silence and maps total limits in milliseconds.
    void timeLimits_data()
    {
        QTest::addColumn<QJsonObject>("file");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("backendSilenceMs");
        QTest::addColumn<int>("mapsTotalMs");

        // Limits in the file are given in seconds and may be fractional: 5 becomes 5000 ms and 2.5
        // becomes 2500 ms.
        const QJsonObject limits{{"timeLimits", QJsonObject{{"backend", QJsonObject{{"silenceSeconds", 5}}},
                                                            {"maps", QJsonObject{{"totalSeconds", 2.5}}}}}};
        // With neither source set, both limits fall back to 20000 ms.
        QTest::newRow("defaults") << QJsonObject() << QByteArray() << QByteArray() << 20000 << 20000;
        QTest::newRow("from the file") << limits << QByteArray() << QByteArray() << 5000 << 2500;
        // The variable's 0.5 s replaces the file's backend silence, giving 500 ms, while maps
        // keeps the file's 2500 ms.
        QTest::newRow("environment over the file")
            << limits << QByteArray("BREVLO_BACKEND_SILENCE_SECONDS") << QByteArray("0.5") << 500 << 2500;
        // A value that is not a number is ignored, so the default of 20000 ms stays.
        QTest::newRow("not a number keeps the default")
            << QJsonObject() << QByteArray("BREVLO_MAPS_TOTAL_SECONDS") << QByteArray("soon") << 20000 << 20000;
        // Zero is ignored the same way, so the default stays rather than the limit becoming 0 ms.
        QTest::newRow("zero keeps the default")
            << QJsonObject() << QByteArray("BREVLO_BACKEND_SILENCE_SECONDS") << QByteArray("0") << 20000 << 20000;
    }

    void timeLimits()
    {
        QFETCH(QJsonObject, file);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(int, backendSilenceMs);
        QFETCH(int, mapsTotalMs);

        // fromJson reads only the JSON, and the environment is applied in the separate
        // applyEnvironment call, so a variable set between the two calls takes part.
        AppSettings settings = AppSettings::fromJson(file);
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        settings.applyEnvironment();
        if (!variable.isEmpty())
            qunsetenv(variable.constData());
        // count() on these durations gives milliseconds, matching the columns.
        QCOMPARE(settings.backendLimits.silence.count(), backendSilenceMs);
        QCOMPARE(settings.mapsLimits.total.count(), mapsTotalMs);
    }

    // Two cases: a file that is not JSON, and a folder that does not exist. Both must load without
    // failing and give empty settings.
    void missingOrBrokenFileGivesEmptySettings()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        // The broken file gives no backend URL; the parse failure does not stop load.
        const AppSettings broken = AppSettings::load(folder.path());
        QCOMPARE(broken.backendUrl, QUrl());
        // A path with nothing in it gives an empty API key as well.
        const AppSettings missing = AppSettings::load(folder.filePath("absent"));
        QCOMPARE(missing.firebase.apiKey, QString());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
