/*
 * Chooses where requests go and checks emulator hosts. fromEnvironment reads two variables. check
 * validates each non-empty host through emulatorUrl and mayCarryCredentials. Each base getter
 * returns the production HTTPS prefix when its host is empty, or else the emulator's URL plus a
 * service path.
 */
#include "firebase/endpoint_config.h"

#include "firebase/address_rule.h"

namespace firebase {

namespace {

std::optional<Error> checkEmulatorHost(const char* variable, const QString& value)
{
    // Empty means the production service, so there is nothing to check. Errors name the variable
    // so the user knows which setting is wrong.
    if (value.isEmpty())
        return std::nullopt;
    // Judged as the requests will use it.
    const QUrl url = emulatorUrl(value);
    if (!url.isValid())
        return Error{QStringLiteral("invalid-emulator-host"),
                     QStringLiteral("%1 must be host:port, got \"%2\".").arg(QLatin1String(variable), value)};
    if (!mayCarryCredentials(url))
        return Error{QStringLiteral("invalid-emulator-host"),
                     QStringLiteral("%1 points at %2: plain HTTP is only allowed to this computer (loopback).")
                         .arg(QLatin1String(variable), url.host())};
    return std::nullopt;
}

QByteArray emulatorBase(const QString& host, const char* pathPrefix)
{
    // Both auth services share one emulator host and are told apart by the service name put before
    // "/v1".
    return emulatorUrl(host).toEncoded() + pathPrefix;
}

} // namespace

EndpointConfig EndpointConfig::fromEnvironment()
{
    return EndpointConfig{qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed(),
                          qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed()};
}

std::optional<Error> EndpointConfig::check() const
{
    // Auth is checked first, and only the first error found is returned.
    if (auto error = checkEmulatorHost("FIREBASE_AUTH_EMULATOR_HOST", authEmulatorHost))
        return error;
    return checkEmulatorHost("FIRESTORE_EMULATOR_HOST", firestoreEmulatorHost);
}

QByteArray EndpointConfig::identityToolkitBase() const
{
    return authEmulatorHost.isEmpty() ? QByteArray("https://identitytoolkit.googleapis.com/v1")
                                      : emulatorBase(authEmulatorHost, "/identitytoolkit.googleapis.com/v1");
}

QByteArray EndpointConfig::secureTokenBase() const
{
    return authEmulatorHost.isEmpty() ? QByteArray("https://securetoken.googleapis.com/v1")
                                      : emulatorBase(authEmulatorHost, "/securetoken.googleapis.com/v1");
}

QString EndpointConfig::firestoreEmulatorAuthority() const
{
    return emulatorUrl(firestoreEmulatorHost).authority(QUrl::FullyEncoded);
}

QByteArray EndpointConfig::firestoreBase() const
{
    // Unlike the auth services, the Firestore emulator is reached at "/v1" directly, with no
    // service name in the path.
    return firestoreEmulatorHost.isEmpty() ? QByteArray("https://firestore.googleapis.com/v1")
                                           : emulatorBase(firestoreEmulatorHost, "/v1");
}

} // namespace firebase
