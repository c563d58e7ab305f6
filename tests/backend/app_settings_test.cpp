// Settings: the file's values, and the environment over them.

#include "app_settings.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {
const char kSettingsFile[] =
    "{\"firebase\":{\"apiKey\":\"file-key\",\"projectId\":\"file-project\","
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
        for (const char* name : {"BREVLO_SETTINGS", "BREVLO_FIREBASE_PROJECT_ID",
                                 "FIRESTORE_EMULATOR_HOST", "BREVLO_SUPPORT_EMAIL"})
            qunsetenv(name);

        QCOMPARE(settings.firebase.apiKey, QStringLiteral("file-key"));
        QCOMPARE(settings.firebase.projectId, QStringLiteral("env-project"));
        QCOMPARE(settings.firebase.firestoreEmulatorHost, QStringLiteral("127.0.0.1:3"));
        QCOMPARE(settings.backendUrl, QUrl(QStringLiteral("http://127.0.0.1:2")));
        QCOMPARE(settings.supportEmail, QString()); // set but empty still overrides
        QCOMPARE(settings.firebase.appId, QString());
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
