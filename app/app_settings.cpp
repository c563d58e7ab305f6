#include "app_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>

namespace {

struct Binding {
    const char* key;
    const char* variable;
    QString AppSettings::Firebase::*firebaseText = nullptr;
    QString AppSettings::*text = nullptr;
    QUrl AppSettings::*url = nullptr;
};

// Every setting once: its key in the file and the variable that overrides it.
const Binding kBindings[] = {
    {"firebase.apiKey", "BREVLO_FIREBASE_API_KEY", &AppSettings::Firebase::apiKey},
    {"firebase.appId", "BREVLO_FIREBASE_APP_ID", &AppSettings::Firebase::appId},
    {"firebase.messagingSenderId", "BREVLO_FIREBASE_MESSAGING_SENDER_ID",
     &AppSettings::Firebase::messagingSenderId},
    {"firebase.projectId", "BREVLO_FIREBASE_PROJECT_ID", &AppSettings::Firebase::projectId},
    {"firebase.authDomain", "BREVLO_FIREBASE_AUTH_DOMAIN", &AppSettings::Firebase::authDomain},
    {"firebase.storageBucket", "BREVLO_FIREBASE_STORAGE_BUCKET",
     &AppSettings::Firebase::storageBucket},
    {"firebase.measurementId", "BREVLO_FIREBASE_MEASUREMENT_ID",
     &AppSettings::Firebase::measurementId},
    {"firebase.authEmulatorHost", "FIREBASE_AUTH_EMULATOR_HOST",
     &AppSettings::Firebase::authEmulatorHost},
    {"firebase.firestoreEmulatorHost", "FIRESTORE_EMULATOR_HOST",
     &AppSettings::Firebase::firestoreEmulatorHost},
    {"backendUrl", "BREVLO_BACKEND_URL", nullptr, nullptr, &AppSettings::backendUrl},
    {"webHostUrl", "BREVLO_WEB_HOST", nullptr, nullptr, &AppSettings::webHostUrl},
    {"mapsUrl", "BREVLO_MAPS_URL", nullptr, nullptr, &AppSettings::mapsUrl},
    {"mapsKey", "BREVLO_MAPS_KEY", nullptr, &AppSettings::mapsKey},
    {"chatSupportUrl", "BREVLO_CHAT_SUPPORT_URL", nullptr, nullptr, &AppSettings::chatSupportUrl},
    {"supportEmail", "BREVLO_SUPPORT_EMAIL", nullptr, &AppSettings::supportEmail},
    {"tallyvaneDropFolder", "BREVLO_TALLYVANE_FOLDER", nullptr, &AppSettings::tallyvaneDropFolder},
    {"downloadsFolder", "BREVLO_DOWNLOADS_FOLDER", nullptr, &AppSettings::downloadsFolder},
};

QString lookup(const QJsonObject& json, const QString& dottedKey)
{
    const auto parts = dottedKey.split(u'.');
    QJsonObject scope = json;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        scope = scope.value(parts[i]).toObject();
    return scope.value(parts.last()).toString();
}

void assign(AppSettings& settings, const Binding& binding, const QString& value)
{
    if (binding.firebaseText)
        settings.firebase.*binding.firebaseText = value;
    else if (binding.text)
        settings.*binding.text = value;
    else
        settings.*binding.url = QUrl(value);
}

} // namespace

AppSettings AppSettings::fromJson(const QJsonObject& json)
{
    AppSettings settings;
    for (const auto& binding : kBindings)
        assign(settings, binding, lookup(json, QString::fromLatin1(binding.key)));
    return settings;
}

void AppSettings::applyEnvironment()
{
    for (const auto& binding : kBindings) {
        if (qEnvironmentVariableIsSet(binding.variable))
            assign(*this, binding, qEnvironmentVariable(binding.variable));
    }
}

AppSettings AppSettings::load(const QString& moduleFolder)
{
    const QString path = qEnvironmentVariableIsSet("BREVLO_SETTINGS")
                             ? qEnvironmentVariable("BREVLO_SETTINGS")
                             : QDir(moduleFolder).filePath(QStringLiteral("settings.json"));
    QJsonObject json;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error{};
        json = QJsonDocument::fromJson(file.readAll(), &error).object();
        if (error.error != QJsonParseError::NoError)
            std::fprintf(stderr, "Settings file unreadable: %s\n", qPrintable(error.errorString()));
    } else {
        std::fprintf(stderr, "Settings file missing: %s\n", qPrintable(path));
    }
    AppSettings settings = fromJson(json);
    settings.applyEnvironment();
    if (settings.tallyvaneDropFolder.isEmpty())
        settings.tallyvaneDropFolder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath(QStringLiteral("Tallyvane"));
    if (settings.downloadsFolder.isEmpty())
        settings.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return settings;
}
