/*
 * Records each incoming request in an in-memory list and serves the list back as JSON, filtered by
 * type or path. Each entry keeps the method, path, raw query, headers, body, the body's JSON type
 * field if any, and the time. record returns that type so the routes can look up a scripted reply.
 */
#include "request_log.h"

#include "base64_text.h"
#include "clock_text.h"

std::optional<std::string> body_type(const std::string& body)
{
    // With exceptions off, bad JSON parses to a discarded value, which is not an object, so a body
    // that is not JSON gets no type.
    const Json parsed = Json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("type") || !parsed["type"].is_string())
        return std::nullopt;
    return parsed["type"].get<std::string>();
}

std::optional<std::string> RequestLog::record(const httplib::Request& request)
{
    RecordedRequest entry;
    entry.method = request.method;
    entry.path = request.path;
    const auto query_start = request.target.find('?');
    // The query is kept raw and undecoded, without the '?'.
    if (query_start != std::string::npos)
        entry.query = request.target.substr(query_start + 1);
    // httplib keeps headers in a map by name: same-name headers keep their order, others come sorted by name.
    // It also adds the connection's addresses as headers of its own, which no client sent.
    for (const auto& [name, value] : request.headers) {
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            entry.headers.emplace_back(name, value);
    }
    entry.body = request.body;
    entry.type = body_type(request.body);
    entry.time_ms = now_ms();

    std::lock_guard lock(m_mutex);
    m_requests.push_back(entry);
    return entry.type;
}

Json RequestLog::to_json(const std::string& type_filter, const std::string& path_filter) const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const RecordedRequest& entry : m_requests) {
        // An empty filter matches everything; a request without a type never matches a non-empty
        // type filter.
        if (!type_filter.empty() && entry.type != type_filter)
            continue;
        if (!path_filter.empty() && entry.path != path_filter)
            continue;
        Json headers = Json::array();
        for (const auto& [name, value] : entry.headers)
            headers.push_back(Json::array({name, value}));
        // The body goes out both as text and as Base64, so a body that is not valid text can still
        // be read back exactly.
        list.push_back({{"method", entry.method},
                        {"path", entry.path},
                        {"query", entry.query},
                        {"type", entry.type ? Json(*entry.type) : Json(nullptr)},
                        {"headers", headers},
                        {"body", entry.body},
                        {"bodyBase64", base64_encode(entry.body)},
                        {"time", entry.time_ms}});
    }
    return list;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}
