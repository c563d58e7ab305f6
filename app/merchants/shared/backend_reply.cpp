/*
 * Builds a BackendReply either from an HTTP reply or from a transport failure. For an HTTP reply
 * it parses the body into json with bounded nesting and replaces a 401's content with the sign-in
 * text. It then answers typed lookups, done tests and failure texts from that json.
 */
#include "backend_reply.h"
#include "exception_text.h"

#include "json_qt.h"
#include "json_text.h"

BackendReply BackendReply::fromHttp(int status, QByteArray body)
{
    BackendReply reply;
    reply.status = status;
    reply.body = std::move(body);
    // The parser itself keeps its own stack; a value that opens too deep is skipped whole.
    const nlohmann::ordered_json::parser_callback_t withinNesting =
        [](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
            using Event = nlohmann::ordered_json::parse_event_t;
            // Returning false drops the value, so an object or array opening at depth kMaxNesting
            // or deeper is left out, while scalars at that depth are kept.
            return depth < kMaxNesting || (event != Event::object_start && event != Event::array_start);
        };
    // With exceptions off, a malformed body yields a discarded value instead of throwing.
    reply.json = nlohmann::ordered_json::parse(reply.body.constBegin(), reply.body.constEnd(), withinNesting, false);
    // Only json is replaced; body still holds what the server sent.
    if (status == kSessionRefused) {
        const std::string text = signInAgainText().toStdString();
        reply.json = {{"success", false}, {"error", text}, {"message", text}};
    }
    return reply;
}

QString BackendReply::signInAgainText()
{
    return QStringLiteral("Your session has expired. Please sign in again.");
}

BackendReply BackendReply::fromTransportError(QString error)
{
    BackendReply reply;
    reply.transportError = error.isEmpty() ? QStringLiteral("Connection failed") : std::move(error);
    // Discarded, so isJson() is false and failureText reports the transport error.
    reply.json = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return reply;
}

bool BackendReply::success() const
{
    const auto& flag = value("success");
    // A string "true" or the number 1 does not count.
    return flag.is_boolean() && flag.get<bool>();
}

const nlohmann::ordered_json& BackendReply::value(const char* key) const
{
    // Static so the returned reference outlives the call.
    static const nlohmann::ordered_json null;
    if (!isObject())
        return null;
    const auto it = json.find(key);
    return it == json.end() ? null : *it;
}

QString BackendReply::text(const char* key) const
{
    return jsonText(value(key));
}

bool BackendReply::hasText(const char* key) const
{
    return value(key).is_string();
}

QString BackendReply::textOr(const char* key, const QString& fallback) const
{
    return messageText(value(key)).value_or(fallback);
}

bool BackendReply::isDone(DoneTest test) const
{
    switch (test) {
    case DoneTest::Status200AndSuccess:
        return arrived() && status == 200 && success();
    case DoneTest::Success:
        return arrived() && success();
    case DoneTest::Status2xx:
        return arrived() && status >= 200 && status <= 299;
    // Counts as done even when nothing arrived.
    case DoneTest::ReplyIgnored:
        return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

QString BackendReply::failureText(const char* key) const
{
    // Checked first, because status and json mean nothing without a reply.
    if (!arrived())
        return transportError;
    if (!isJson())
        return QStringLiteral("FormatException: the server's reply is not JSON (status %1)").arg(status);
    if (!isObject())
        return QStringLiteral("FormatException: the server's reply is not a JSON object");
    return hasText(key) ? exceptionText(text(key)) : QStringLiteral("Exception");
}
