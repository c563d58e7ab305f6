// Settings: the file's values, and the environment over them.

#include "app_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char kSettingsFile[] = "{\"firebase\":{\"apiKey\":\"file-key\",\"projectId\":\"file-project\","
                             "\"firestoreEmulatorHost\":\"127.0.0.1:1\"},"
                             "\"backendUrl\":\"http://127.0.0.1:2\",\"supportEmail\":\"help@file\"}";
}

class AppSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void environmentOverridesTheFile()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSettingsFile);
        file.close();

        qputenv("BREVLO_SETTINGS", file.fileName().toUtf8());
        qputenv("BREVLO_FIREBASE_PROJECT_ID", "env-project");
        qputenv("FIRESTORE_EMULATOR_HOST", "127.0.0.1:3");
        qputenv("BREVLO_SUPPORT_EMAIL", "");
        const AppSettings settings = AppSettings::load(QStringLiteral("/nowhere"));
        for (const char* name :
             {"BREVLO_SETTINGS", "BREVLO_FIREBASE_PROJECT_ID", "FIRESTORE_EMULATOR_HOST", "BREVLO_SUPPORT_EMAIL"})
            qunsetenv(name);

        QCOMPARE(settings.firebase.apiKey, QStringLiteral("file-key"));
        QCOMPARE(settings.firebase.projectId, QStringLiteral("env-project"));
        QCOMPARE(settings.firebase.firestoreEmulatorHost, QStringLiteral("127.0.0.1:3"));
        QCOMPARE(settings.backendUrl, QUrl(QStringLiteral("http://127.0.0.1:2")));
        QCOMPARE(settings.supportEmail, QString()); // set but empty still overrides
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
    }

    void addressRule()
    {
        QFETCH(QString, key);
        QFETCH(QString, address);
        QFETCH(bool, accepted);

        const AppSettings settings = AppSettings::fromJson(QJsonObject{{"backendUrl", "https://b.example"},
                                                                       {"webHostUrl", "https://w.example"},
                                                                       {"mapsUrl", "https://m.example"},
                                                                       {"chatSupportUrl", "https://c.example"},
                                                                       {key, address}});
        const QString problem = settings.addressProblem();
        QCOMPARE(problem.isEmpty(), accepted);
        if (!accepted)
            QVERIFY2(problem.startsWith(QStringLiteral("The setting %1 is ").arg(key)), qPrintable(problem));
    }

    void timeLimits_data()
    {
        QTest::addColumn<QJsonObject>("file");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("backendSilenceMs");
        QTest::addColumn<int>("mapsTotalMs");

        const QJsonObject limits{{"timeLimits", QJsonObject{{"backend", QJsonObject{{"silenceSeconds", 5}}},
                                                            {"maps", QJsonObject{{"totalSeconds", 2.5}}}}}};
        QTest::newRow("defaults") << QJsonObject() << QByteArray() << QByteArray() << 20000 << 20000;
        QTest::newRow("from the file") << limits << QByteArray() << QByteArray() << 5000 << 2500;
        QTest::newRow("environment over the file")
            << limits << QByteArray("BREVLO_BACKEND_SILENCE_SECONDS") << QByteArray("0.5") << 500 << 2500;
        QTest::newRow("not a number keeps the default")
            << QJsonObject() << QByteArray("BREVLO_MAPS_TOTAL_SECONDS") << QByteArray("soon") << 20000 << 20000;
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

        AppSettings settings = AppSettings::fromJson(file);
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        settings.applyEnvironment();
        if (!variable.isEmpty())
            qunsetenv(variable.constData());
        QCOMPARE(settings.backendLimits.silence.count(), backendSilenceMs);
        QCOMPARE(settings.mapsLimits.total.count(), mapsTotalMs);
    }

    void missingOrBrokenFileGivesEmptySettings()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        const AppSettings broken = AppSettings::load(folder.path());
        QCOMPARE(broken.backendUrl, QUrl());
        const AppSettings missing = AppSettings::load(folder.filePath("absent"));
        QCOMPARE(missing.firebase.apiKey, QString());
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
