#pragma once

#include <firebase/reply_time_limit.h>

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
    QString downloadsFolder; // where payout CSVs are saved; the user's downloads unless set
    // A backend action may wait on the server's work; a maps answer is worth little once late.
    firebase::TimeLimits backendLimits{std::chrono::seconds(20), std::chrono::seconds(60)};
    firebase::TimeLimits firebaseLimits{std::chrono::seconds(30), std::chrono::seconds(120)};
    firebase::TimeLimits mapsLimits{std::chrono::seconds(10), std::chrono::seconds(20)};

    static AppSettings load(const QString& moduleFolder);
    static AppSettings fromJson(const QJsonObject& json);
    void applyEnvironment();
    // Why an address setting may not be used (it would carry the user's credentials in the clear),
    // or empty: https, or http to this computer only.
    [[nodiscard]] QString addressProblem() const;
};
