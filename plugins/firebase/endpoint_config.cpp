#include "firebase/endpoint_config.h"

#include <QHostAddress>

namespace firebase {

namespace {

struct HostAndPort {
    QString host;
    int port = 0;
};

std::optional<HostAndPort> splitHostAndPort(const QString& text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const int port = text.mid(colon + 1).toInt(&portOk);
    if (!portOk || port < 1 || port > 65535 || host.isEmpty())
        return std::nullopt;
    return HostAndPort{host, port};
}

std::optional<Error> checkEmulatorHost(const char* variable, const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    const auto parsed = splitHostAndPort(value);
    if (!parsed)
        return Error{QStringLiteral("invalid-emulator-host"),
                     QStringLiteral("%1 must be host:port, got \"%2\".").arg(QLatin1String(variable), value)};
    if (!isLoopbackHost(parsed->host))
        return Error{QStringLiteral("invalid-emulator-host"),
                     QStringLiteral("%1 points at %2: plain HTTP is only allowed to this computer (loopback).")
                         .arg(QLatin1String(variable), parsed->host)};
    return std::nullopt;
}

QByteArray emulatorBase(const QString& host, const char* pathPrefix)
{
    return "http://" + host.toUtf8() + pathPrefix;
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

EndpointConfig EndpointConfig::fromEnvironment()
{
    return EndpointConfig{qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST").trimmed(),
                          qEnvironmentVariable("FIRESTORE_EMULATOR_HOST").trimmed()};
}

std::optional<Error> EndpointConfig::check() const
{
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

QByteArray EndpointConfig::firestoreBase() const
{
    return firestoreEmulatorHost.isEmpty() ? QByteArray("https://firestore.googleapis.com/v1")
                                           : emulatorBase(firestoreEmulatorHost, "/v1");
}

} // namespace firebase
