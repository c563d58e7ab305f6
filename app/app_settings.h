#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

// The module's settings: a JSON file (BREVLO_SETTINGS, else settings.json beside the
// module), each value overridable by an environment variable.
struct AppSettings {
    struct Firebase {
        QString apiKey;
        QString appId;
        QString messagingSenderId;
        QString projectId;
        QString authDomain;
        QString storageBucket;
        QString measurementId;
        QString authEmulatorHost; // host:port; empty for the production service
        QString firestoreEmulatorHost;
    } firebase;
    QUrl backendUrl;
    QUrl webHostUrl;
    QUrl mapsUrl;
    QString mapsKey;
    QUrl chatSupportUrl;
    QString supportEmail;
    QString tallyvaneDropFolder; // where sale CSVs may be written; Documents/Tallyvane unless set
    QString downloadsFolder;     // where payout CSVs are saved; the user's downloads unless set

    static AppSettings load(const QString& moduleFolder);
    static AppSettings fromJson(const QJsonObject& json);
    void applyEnvironment();
};
