/*
 * Builds AppSettings from a JSON file and environment variables through one table, kBindings,
 * which ties each dotted file key and variable name to a member pointer. load reads the file and
 * fromJson fills a default-built AppSettings from it. applyEnvironment then overrides every
 * setting whose variable is set, and finally the two folders get platform defaults if they are
 * still empty. assign routes each value by the member pointer its binding carries, and time limits
 * go through checked parsing in seconds.
 */
#include "app_settings.h"

#include <firebase/address_rule.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace {

// Each entry sets one target: a Firebase text, a text, a URL, or a limits member together with one
// of its limits. assign falls through to the URL pointer when the others are null.
struct Binding {
    const char* key;
    const char* variable;
    QString AppSettings::Firebase::*firebaseText = nullptr;
    QString AppSettings::*text = nullptr;
    QUrl AppSettings::*url = nullptr;
    firebase::TimeLimits AppSettings::*limits = nullptr;
    std::chrono::milliseconds firebase::TimeLimits::*limit = nullptr;
};

using Limits = firebase::TimeLimits;

// Every setting once: its key in the file and the variable that overrides it.
const Binding kBindings[] = {
    {"firebase.apiKey", "BREVLO_FIREBASE_API_KEY", &AppSettings::Firebase::apiKey},
    {"firebase.appId", "BREVLO_FIREBASE_APP_ID", &AppSettings::Firebase::appId},
    {"firebase.messagingSenderId", "BREVLO_FIREBASE_MESSAGING_SENDER_ID", &AppSettings::Firebase::messagingSenderId},
    {"firebase.projectId", "BREVLO_FIREBASE_PROJECT_ID", &AppSettings::Firebase::projectId},
    {"firebase.authDomain", "BREVLO_FIREBASE_AUTH_DOMAIN", &AppSettings::Firebase::authDomain},
    {"firebase.storageBucket", "BREVLO_FIREBASE_STORAGE_BUCKET", &AppSettings::Firebase::storageBucket},
    {"firebase.measurementId", "BREVLO_FIREBASE_MEASUREMENT_ID", &AppSettings::Firebase::measurementId},
    {"firebase.authEmulatorHost", "FIREBASE_AUTH_EMULATOR_HOST", &AppSettings::Firebase::authEmulatorHost},
    {"firebase.firestoreEmulatorHost", "FIRESTORE_EMULATOR_HOST", &AppSettings::Firebase::firestoreEmulatorHost},
    {"backendUrl", "BREVLO_BACKEND_URL", nullptr, nullptr, &AppSettings::backendUrl},
    {"webHostUrl", "BREVLO_WEB_HOST", nullptr, nullptr, &AppSettings::webHostUrl},
    {"mapsUrl", "BREVLO_MAPS_URL", nullptr, nullptr, &AppSettings::mapsUrl},
    {"mapsKey", "BREVLO_MAPS_KEY", nullptr, &AppSettings::mapsKey},
    {"chatSupportUrl", "BREVLO_CHAT_SUPPORT_URL", nullptr, nullptr, &AppSettings::chatSupportUrl},
    {"supportEmail", "BREVLO_SUPPORT_EMAIL", nullptr, &AppSettings::supportEmail},
    {"tallyvaneDropFolder", "BREVLO_TALLYVANE_FOLDER", nullptr, &AppSettings::tallyvaneDropFolder},
    {"downloadsFolder", "BREVLO_DOWNLOADS_FOLDER", nullptr, &AppSettings::downloadsFolder},
    {"timeLimits.backend.silenceSeconds", "BREVLO_BACKEND_SILENCE_SECONDS", nullptr, nullptr, nullptr,
     &AppSettings::backendLimits, &Limits::silence},
    {"timeLimits.backend.totalSeconds", "BREVLO_BACKEND_TOTAL_SECONDS", nullptr, nullptr, nullptr,
     &AppSettings::backendLimits, &Limits::total},
    {"timeLimits.firebase.silenceSeconds", "BREVLO_FIREBASE_SILENCE_SECONDS", nullptr, nullptr, nullptr,
     &AppSettings::firebaseLimits, &Limits::silence},
    {"timeLimits.firebase.totalSeconds", "BREVLO_FIREBASE_TOTAL_SECONDS", nullptr, nullptr, nullptr,
     &AppSettings::firebaseLimits, &Limits::total},
    {"timeLimits.maps.silenceSeconds", "BREVLO_MAPS_SILENCE_SECONDS", nullptr, nullptr, nullptr,
     &AppSettings::mapsLimits, &Limits::silence},
    {"timeLimits.maps.totalSeconds", "BREVLO_MAPS_TOTAL_SECONDS", nullptr, nullptr, nullptr, &AppSettings::mapsLimits,
     &Limits::total},
};

// The address settings that requests carry credentials or pages to.
const std::pair<const char*, QUrl AppSettings::*> kAddresses[] = {
    {"backendUrl", &AppSettings::backendUrl},
    {"webHostUrl", &AppSettings::webHostUrl},
    {"mapsUrl", &AppSettings::mapsUrl},
    {"chatSupportUrl", &AppSettings::chatSupportUrl},
};

// Walks the dotted key one object at a time: "timeLimits.backend.silenceSeconds" enters
// timeLimits, then backend, then reads silenceSeconds. A missing level becomes an empty object, so
// the result is undefined rather than an error.
QJsonValue lookup(const QJsonObject& json, const QString& dottedKey)
{
    const auto parts = dottedKey.split(u'.');
    QJsonObject scope = json;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        scope = scope.value(parts[i]).toObject();
    return scope.value(parts.last());
}

// A time limit in seconds, as a number or its text; anything else leaves the limit as it was.
void assignLimit(AppSettings& settings, const Binding& binding, const QJsonValue& value)
{
    // A JSON number is taken as is; anything else goes through its text, so an environment value
    // "15" becomes 15000 ms.
    bool ok = value.isDouble();
    const double seconds = ok ? value.toDouble() : value.toString().toDouble(&ok);
    // An absent key keeps the default silently; only a present but unusable value is reported.
    if (value.isUndefined() || value.isNull())
        return;
    // Accepts more than zero and up to one day. "0", "-5", "90000" or an empty variable are
    // rejected, and the previous limit stays.
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 24 * 3600) {
        std::fprintf(stderr, "Setting %s ignored: not a number of seconds\n", binding.key);
        return;
    }
    (settings.*binding.limits).*binding.limit = std::chrono::milliseconds(qint64(seconds * 1000));
}

void assign(AppSettings& settings, const Binding& binding, const QJsonValue& json)
{
    if (binding.limits)
        return assignLimit(settings, binding, json);
    // A missing key or a non-string JSON value yields an empty text or address.
    const QString value = json.toString();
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
    // Starts from the declared defaults, so time limits absent from the file keep them.
    AppSettings settings;
    for (const auto& binding : kBindings)
        assign(settings, binding, lookup(json, QString::fromLatin1(binding.key)));
    return settings;
}

void AppSettings::applyEnvironment()
{
    for (const auto& binding : kBindings) {
        // A variable that is set but empty still overrides: a text setting becomes empty, while a
        // time limit is reported and kept.
        if (qEnvironmentVariableIsSet(binding.variable))
            assign(*this, binding, qEnvironmentVariable(binding.variable));
    }
}

QString AppSettings::addressProblem() const
{
    // Checks in kAddresses order and reports only the first offending address; an empty address
    // counts as unset and passes.
    for (const auto& [key, address] : kAddresses) {
        const QUrl& url = this->*address;
        if (url.isEmpty())
            continue;
        // The message shows the address without user info or query, so credentials in them do not
        // reach the error output.
        if (!firebase::mayCarryCredentials(url))
            return QStringLiteral("The setting %1 is \"%2\": addresses must use https (plain http is only "
                                  "allowed to this computer).")
                .arg(QLatin1String(key), url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }
    return {};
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
        // On a parse error, or for a document that is not an object, object() is empty, so only
        // defaults and the environment supply values.
        json = QJsonDocument::fromJson(file.readAll(), &error).object();
        if (error.error != QJsonParseError::NoError)
            std::fprintf(stderr, "Settings file unreadable: %s\n", qPrintable(error.errorString()));
    } else {
        std::fprintf(stderr, "Settings file missing: %s\n", qPrintable(path));
    }
    AppSettings settings = fromJson(json);
    // The environment comes after the file so that it overrides it. It comes before the folder
    // defaults so that an empty folder from either source still gets one.
    settings.applyEnvironment();
    if (settings.tallyvaneDropFolder.isEmpty())
        settings.tallyvaneDropFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                           .filePath(QStringLiteral("Tallyvane"));
    if (settings.downloadsFolder.isEmpty())
        settings.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return settings;
}
