/*
 * Holds the app's configuration: the endpoints, which may change until initializeApp succeeds, the
 * options that initializeApp checks and keeps, and the HTTP client that requests run on. Once
 * options are stored they stay. A second initializeApp then fails with duplicate-app, and
 * useEndpoints fails with failed-precondition, so emulator endpoints must be set first. Callers
 * learn that the app is not initialised through the no-app error from options().
 */
#include "firebase/firebase_app.h"

#include "firebase/http_client.h"

#include <QRegularExpression>

namespace firebase {

namespace {

// Builds the error that every failed option check returns: invalidOption("apiKey", "is missing")
// reads "Firebase option apiKey is missing.".
Error invalidOption(const char* name, const QString& why)
{
    return Error{QStringLiteral("invalid-app-options"),
                 QStringLiteral("Firebase option %1 %2.").arg(QLatin1String(name), why)};
}

// The key travels in a URL's query: letters, digits, '-' and '_' only, as Google issues them.
std::optional<Error> checkOptions(const FirebaseOptions& options)
{
    // Static, so each pattern is compiled once. Both patterns are anchored at both ends, so the
    // whole value must match, not just a part of it.
    static const QRegularExpression apiKeyPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // A project id must start with a lowercase letter or a digit. Later characters may also be
    // '.', ':' or '-'.
    static const QRegularExpression projectIdPattern(QStringLiteral("^[a-z0-9][a-z0-9.:-]*$"));
    // The checks run in this order and the first failure is returned, so an empty key is reported
    // as missing rather than as not valid.
    if (options.apiKey.isEmpty())
        return invalidOption("apiKey", QStringLiteral("is missing"));
    if (!apiKeyPattern.match(options.apiKey).hasMatch())
        return invalidOption("apiKey", QStringLiteral("is not a valid API key"));
    // Only appId is trimmed, so an id made only of spaces counts as missing. It is not checked
    // against any pattern.
    if (options.appId.trimmed().isEmpty())
        return invalidOption("appId", QStringLiteral("is missing"));
    if (options.projectId.isEmpty())
        return invalidOption("projectId", QStringLiteral("is missing"));
    if (!projectIdPattern.match(options.projectId).hasMatch())
        return invalidOption("projectId", QStringLiteral("is not a valid project id"));
    return std::nullopt;
}

} // namespace

// The HTTP client is a child of the app, so it is deleted with the app.
FirebaseApp::FirebaseApp(QNetworkAccessManager* network, EndpointConfig endpoints, QObject* parent)
    : QObject(parent), m_endpoints(std::move(endpoints)), m_http(new HttpClient(network, this))
{
}

Result<void> FirebaseApp::initializeApp(const FirebaseOptions& options)
{
    if (m_options)
        return Error{QStringLiteral("duplicate-app"), QStringLiteral("Firebase App named '[DEFAULT]' already exists.")};
    if (auto error = checkOptions(options))
        return *error;
    // The options are stored only after every check passes, so a refused call leaves the app
    // uninitialised and initializeApp may be called again.
    if (auto error = m_endpoints.check())
        return *error;
    m_options = options;
    return {};
}

Result<void> FirebaseApp::useEndpoints(EndpointConfig endpoints)
{
    if (m_options)
        return Error{QStringLiteral("failed-precondition"),
                     QStringLiteral("The emulators must be set before Firebase is initialised.")};
    if (auto error = endpoints.check())
        return *error;
    // Replaced only after the check passes, so a refused configuration keeps the endpoints that
    // were set before.
    m_endpoints = std::move(endpoints);
    return {};
}

bool FirebaseApp::isInitialized() const
{
    return m_options.has_value();
}

Result<FirebaseOptions> FirebaseApp::options() const
{
    if (!m_options)
        return Error{QStringLiteral("no-app"),
                     QStringLiteral("No Firebase App '[DEFAULT]' has been created: call initializeApp() first.")};
    return *m_options;
}

const EndpointConfig& FirebaseApp::endpoints() const
{
    return m_endpoints;
}

HttpClient& FirebaseApp::http() const
{
    return *m_http;
}

void FirebaseApp::setTimeLimits(const TimeLimits& limits)
{
    m_http->setTimeLimits(limits);
}

void FirebaseApp::setKeepalivePings(const KeepalivePings& pings)
{
    m_keepalivePings = pings;
}

const KeepalivePings& FirebaseApp::keepalivePings() const
{
    return m_keepalivePings;
}

} // namespace firebase
