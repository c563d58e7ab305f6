/*
 * Parses test-supplied entries into scripted replies and keeps them in per-type FIFO queues under
 * a mutex. add checks every entry before queueing any, so one bad entry throws and leaves the
 * queues as they were. take pops the oldest reply for a type, pending counts what is left, and
 * clear drops all queues.
 */
#include "reply_script.h"

#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// A missing key gives the fallback without a range check; a present value must be an integer
// within the bounds. E.g. "delayMs": 1.5 or 700000 throws std::invalid_argument naming the key and
// the range.
int whole_number(const Json& entry, const char* key, int fallback, int minimum, int maximum)
{
    if (!entry.contains(key))
        return fallback;
    const Json& value = entry[key];
    if (!value.is_number_integer() || value.get<long long>() < minimum || value.get<long long>() > maximum)
        throw std::invalid_argument(std::string("\"") + key + "\" must be a whole number from " +
                                    std::to_string(minimum) + " to " + std::to_string(maximum));
    return value.get<int>();
}

std::pair<std::string, int> parse_entry(const Json& entry, ScriptedReply& reply)
{
    if (!entry.is_object())
        throw std::invalid_argument("an entry must be a JSON object");
    const std::string type = text_field(entry, "type");
    if (type.empty())
        throw std::invalid_argument("\"type\" must be a non-empty text");
    if (entry.contains("json") && entry.contains("body"))
        throw std::invalid_argument("give \"json\" or \"body\", not both");

    reply.delay_ms = whole_number(entry, "delayMs", 0, 0, 600'000);
    if (entry.contains("drop") && !entry["drop"].is_boolean())
        throw std::invalid_argument("\"drop\" must be true or false");
    reply.drop = entry.value("drop", false);
    if (entry.contains("headersNever") && !entry["headersNever"].is_boolean())
        throw std::invalid_argument("\"headersNever\" must be true or false");
    reply.headers_never = entry.value("headersNever", false);
    reply.trickle_ms = whole_number(entry, "trickleMs", 0, 0, 60'000);
    // status is set only when given; a body with no status gets 200 further down.
    if (entry.contains("status"))
        reply.status = whole_number(entry, "status", 200, 100, 599);
    if (entry.contains("json")) {
        // A "json" value is sent as its compact dump.
        reply.body = entry["json"].dump();
        reply.content_type = "application/json";
    } else if (entry.contains("body")) {
        if (!entry["body"].is_string())
            throw std::invalid_argument("\"body\" must be a text");
        reply.body = entry["body"].get<std::string>();
        reply.content_type = "text/plain";
    }
    // contentType overrides the type that json or body implied, and applies even when neither is
    // given.
    if (entry.contains("contentType"))
        reply.content_type = text_field(entry, "contentType");
    if (reply.body && !reply.status)
        reply.status = 200;
    if (reply.trickle_ms > 0 && !reply.body)
        throw std::invalid_argument("\"trickleMs\" needs the \"json\" or \"body\" to send");
    // "times" defaults to 1 and may be up to 10000 copies of the same reply.
    return {type, whole_number(entry, "times", 1, 1, 10'000)};
}

} // namespace

int ReplyScript::add(const Json& entries)
{
    // A single object is treated as a one-entry list.
    const std::vector<Json> list = entries.is_array() ? entries.get<std::vector<Json>>() : std::vector<Json>{entries};
    std::vector<std::tuple<std::string, ScriptedReply, int>> parsed;
    for (const Json& entry : list) {
        ScriptedReply reply;
        const auto [type, times] = parse_entry(entry, reply);
        parsed.emplace_back(type, reply, times);
    }

    std::lock_guard lock(m_mutex);
    int queued = 0;
    for (const auto& [type, reply, times] : parsed) {
        // Each repetition is queued as its own copy; e.g. [{"type":"a","times":3},{"type":"b"}]
        // queues 4 and returns 4.
        for (int i = 0; i < times; ++i)
            m_queues[type].push_back(reply);
        queued += times;
    }
    return queued;
}

std::optional<ScriptedReply> ReplyScript::take(const std::string& type)
{
    std::lock_guard lock(m_mutex);
    const auto queue = m_queues.find(type);
    // An emptied queue stays in the map, which is why pending skips empty queues.
    if (queue == m_queues.end() || queue->second.empty())
        return std::nullopt;
    ScriptedReply reply = queue->second.front();
    queue->second.pop_front();
    return reply;
}

Json ReplyScript::pending() const
{
    std::lock_guard lock(m_mutex);
    Json counts = Json::object();
    for (const auto& [type, queue] : m_queues) {
        if (!queue.empty())
            counts[type] = queue.size();
    }
    return counts;
}

void ReplyScript::clear()
{
    std::lock_guard lock(m_mutex);
    m_queues.clear();
}
