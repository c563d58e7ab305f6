/*
 * Sends real HTTP requests to three hosts read from the environment when the object is built: the
 * Firestore emulator, the Auth emulator and the local cloud. Every public method goes through
 * call, which opens a fresh client for each request, adds a bearer header only when one is given,
 * and parses the reply as JSON without throwing. Account creation and Firestore reads carry the
 * bearer "owner", sign-in and control-path calls carry none, and actions carry the caller's ID
 * token. Free helpers give comparison text, per-run prefixes and UTC timestamps.
 */
#include "stack_calls.h"

#include <httplib.h>

#include <QDateTime>
#include <QUuid>

namespace {

const std::string project = "demo-brevlo";
// Firestore REST path of the default database's documents; storedDocument and runQuery append to
// it.
const std::string documentsRoot = "/v1/projects/" + project + "/databases/(default)/documents";

std::string environment(const char* name)
{
    return qEnvironmentVariable(name).toStdString();
}

// "http://127.0.0.1:18300" as "127.0.0.1:18300".
std::string hostOf(const std::string& url)
{
    const auto scheme = url.find("://");
    // A value without a scheme is returned unchanged, and an unset variable stays empty for
    // configured() to report.
    return scheme == std::string::npos ? url : url.substr(scheme + 3);
}

std::string utcTimestamp(const QDateTime& time)
{
    // toUTC before formatting makes the text end in Z with milliseconds, e.g. a local 10:07:00.250
    // at UTC+1 gives 09:07:00.250Z.
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

StackCalls::StackCalls()
    : m_firestoreHost(environment("FIRESTORE_EMULATOR_HOST"))
    , m_authHost(environment("FIREBASE_AUTH_EMULATOR_HOST"))
    , m_localCloudHost(hostOf(environment("BREVLO_LOCALCLOUD_URL")))
{
}

bool StackCalls::configured() const
{
    return !m_firestoreHost.empty() && !m_authHost.empty() && !m_localCloudHost.empty();
}

StackCalls::Reply StackCalls::call(const std::string& hostPort, const std::string& method, const std::string& target,
                                   const Json& body, const std::string& bearer)
{
    httplib::Client client("http://" + hostPort);
    client.set_read_timeout(30);
    httplib::Headers headers;
    if (!bearer.empty())
        headers.emplace("Authorization", "Bearer " + bearer);
    const std::string payload = body.is_null() ? std::string() : body.dump();
    // Any method other than GET or PUT is sent as a POST.
    const httplib::Result result = method == "GET"   ? client.Get(target, headers)
                                   : method == "PUT" ? client.Put(target, headers, payload, "application/json")
                                                     : client.Post(target, headers, payload, "application/json");
    // No result means no connection or no reply within the 30-second read timeout: the default
    // Reply, status 0 with a null body.
    if (!result)
        return {};
    // Parsing without exceptions turns a body that is not JSON into a discarded value instead of
    // throwing.
    return {result->status, Json::parse(result->body, nullptr, false)};
}

bool StackCalls::createUser(const std::string& uid, const std::string& email, const std::string& password)
{
    const Reply reply = call(m_authHost, "POST", "/identitytoolkit.googleapis.com/v1/projects/" + project + "/accounts",
                             {{"localId", uid}, {"email", email}, {"password", password}}, "owner");
    return reply.status == 200;
}

std::string StackCalls::idToken(const std::string& email, const std::string& password)
{
    const Reply reply =
        call(m_authHost, "POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=local",
             {{"email", email}, {"password", password}, {"returnSecureToken", true}}, {});
    return reply.status == 200 ? reply.body.value("idToken", std::string()) : std::string();
}

StackCalls::Reply StackCalls::action(const Json& body, const std::string& idToken)
{
    return call(m_localCloudHost, "POST", "/ordana", body, idToken);
}

bool StackCalls::putDocument(const std::string& path, const Json& fields)
{
    return call(m_localCloudHost, "PUT", "/_control/documents/" + path, fields, {}).status == 200;
}

Json StackCalls::controlDocument(const std::string& path)
{
    return call(m_localCloudHost, "GET", "/_control/documents/" + path, nullptr, {}).body;
}

StackCalls::Reply StackCalls::control(const std::string& method, const std::string& path, const Json& body)
{
    return call(m_localCloudHost, method, path, body, {});
}

Json StackCalls::storedDocument(const std::string& path)
{
    return call(m_firestoreHost, "GET", documentsRoot + "/" + path, nullptr, "owner").body;
}

Json StackCalls::runQuery(const std::string& parent, const Json& structuredQuery)
{
    // An empty parent queries from the documents root itself, giving ".../documents:runQuery".
    return call(m_firestoreHost, "POST", documentsRoot + (parent.empty() ? "" : "/" + parent) + ":runQuery",
                {{"structuredQuery", structuredQuery}}, "owner")
        .body;
}

QString text(const Json& value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

std::string runPrefix()
{
    // Id128 gives 32 hex digits without braces or hyphens; only the first 8 are kept.
    return QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

std::string nowTimestamp()
{
    return utcTimestamp(QDateTime::currentDateTime());
}

std::string startOfTodayTimestamp()
{
    // Local midnight converted to UTC, so at UTC+1 the text reads 23:00 of the previous day.
    return utcTimestamp(QDateTime(QDate::currentDate(), QTime(0, 0)));
}
