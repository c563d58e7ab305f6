#pragma once

#include "json_fields.h"

#include <httplib.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Every request to the backend path and the mail script, kept as it arrived, for tests to read back.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<std::string> type; // the body's "type" when the body is a JSON object naming one
    std::int64_t time_ms = 0;
};

class RequestLog {
public:
    // Records the request and returns its body's "type", if any.
    std::optional<std::string> record(const httplib::Request& request);
    // The recorded requests in arrival order; empty filters match everything.
    Json to_json(const std::string& type_filter, const std::string& path_filter) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

// The "type" of a JSON object body naming one.
std::optional<std::string> body_type(const std::string& body);
