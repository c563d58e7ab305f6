/*
 * Registers the /_control paths on the server, each handler reading or changing one part of the
 * shared LocalCloud: recorded requests, queued scripted replies, stored documents, demo data, the
 * code outbox, the clock offset, or everything at once through reset. Every handler captures the
 * cloud by reference, so the cloud must outlive the server. Bodies are parsed without exceptions.
 * A body that is not JSON, or not of the expected shape, gets a 400 with an "error" text, as does
 * a std::invalid_argument thrown by the script queue or the demo loader.
 */
#include "control_routes.h"

#include "clock_text.h"
#include "demo_data.h"
#include "json_reply.h"
#include "local_cloud.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// "stores/s1/staff" names a collection, "stores/s1" a document in one.
struct RecordPath {
    std::string collection;
    std::string document_id; // empty for a collection
};

// Splits on '/' and refuses any empty segment, so a leading, trailing or doubled slash gives no
// path. An odd number of segments names a collection and an even number a document:
// "stores/s1/staff" (3 segments) is a collection, and "stores/s1/staff/u7" (4) is document "u7" in
// collection "stores/s1/staff".
std::optional<RecordPath> record_path(const std::string& text)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The last segment ends at text.size(), which moves start one past the end and stops the loop.
    // An empty text gives end == start == 0 and is refused, as is "a/", whose second pass finds
    // end == start == 2.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end == start)
            return std::nullopt;
        segments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (segments.size() % 2 == 1)
        return RecordPath{text, {}};
    const std::size_t last_slash = text.rfind('/');
    return RecordPath{text.substr(0, last_slash), segments.back()};
}

void add_request_routes(httplib::Server& server, LocalCloud& cloud)
{
    // get_param_value gives an empty text for a missing parameter, so absent "type" and "path" are
    // passed on as empty.
    server.Get("/_control/requests", [&cloud](const httplib::Request& request, httplib::Response& response) {
        send_json(response, 200,
                  cloud.requests.to_json(request.get_param_value("type"), request.get_param_value("path")));
    });
    server.Delete("/_control/requests", [&cloud](const httplib::Request&, httplib::Response& response) {
        cloud.requests.clear();
        send_json(response, 200, {{"success", true}});
    });
}

void add_script_routes(httplib::Server& server, LocalCloud& cloud)
{
    server.Post("/_control/script", [&cloud](const httplib::Request& request, httplib::Response& response) {
        const Json entries = Json::parse(request.body, nullptr, false);
        if (entries.is_discarded())
            return send_json(response, 400, {{"error", "the body is not JSON"}});
        try {
            // The reply's "queued" holds whatever add returns for the accepted entries.
            send_json(response, 200, {{"queued", cloud.script.add(entries)}});
        } catch (const std::invalid_argument& error) {
            send_json(response, 400, {{"error", error.what()}});
        }
    });
    server.Get("/_control/script", [&cloud](const httplib::Request&, httplib::Response& response) {
        send_json(response, 200, cloud.script.pending());
    });
    server.Delete("/_control/script", [&cloud](const httplib::Request&, httplib::Response& response) {
        cloud.script.clear();
        send_json(response, 200, {{"success", true}});
    });
}

void add_document_routes(httplib::Server& server, LocalCloud& cloud)
{
    // The pattern is a regular expression: matches[1] captures everything after
    // "/_control/documents/", slashes included, and record_path then splits it.
    static const char pattern[] = R"(/_control/documents/(.+))";
    server.Get(pattern, [&cloud](const httplib::Request& request, httplib::Response& response) {
        const std::optional<RecordPath> path = record_path(request.matches[1]);
        if (!path)
            return send_json(response, 400, {{"error", "bad path"}});
        if (path->document_id.empty()) {
            Json list = Json::array();
            // A collection path lists each document as its id with its fields.
            for (const Document& document : cloud.documents.list(path->collection))
                list.push_back({{"id", document.id}, {"fields", document.fields}});
            return send_json(response, 200, list);
        }
        const std::optional<Json> fields = cloud.documents.get(path->collection, path->document_id);
        // A missing document gets 404 with an error body, and a found one its fields as they are
        // stored.
        send_json(response, fields ? 200 : 404, fields.value_or(Json{{"error", "not found"}}));
    });
    server.Put(pattern, [&cloud](const httplib::Request& request, httplib::Response& response) {
        const std::optional<RecordPath> path = record_path(request.matches[1]);
        // The body is parsed before the path is checked, but a bad path is the error reported
        // first.
        const Json fields = Json::parse(request.body, nullptr, false);
        if (!path || path->document_id.empty())
            return send_json(response, 400, {{"error", "give a document path: collection/id"}});
        // A discarded parse, an array and a scalar all fail is_object, so each gets this 400.
        if (!fields.is_object())
            return send_json(response, 400, {{"error", "the body must be a JSON object of fields"}});
        cloud.documents.set(path->collection, path->document_id, fields);
        send_json(response, 200, {{"success", true}});
    });
    server.Delete(pattern, [&cloud](const httplib::Request& request, httplib::Response& response) {
        const std::optional<RecordPath> path = record_path(request.matches[1]);
        if (!path || path->document_id.empty())
            return send_json(response, 400, {{"error", "give a document path: collection/id"}});
        // The reply is the same success whether or not the document existed.
        cloud.documents.remove(path->collection, path->document_id);
        send_json(response, 200, {{"success", true}});
    });
}

// Replaces every document and sign-in account with the demo data of the body (tools/localcloud/demo.json).
void add_demo_route(httplib::Server& server, LocalCloud& cloud)
{
    server.Post("/_control/demo", [&cloud](const httplib::Request& request, httplib::Response& response) {
        const Json demo = Json::parse(request.body, nullptr, false);
        if (demo.is_discarded())
            return send_json(response, 400, {{"error", "the body is not JSON"}});
        try {
            const Json accounts = load_demo_data(demo, cloud.documents, cloud.accounts, now_ms());
            // The reply carries the accounts that load_demo_data returns, next to success.
            send_json(response, 200, {{"success", true}, {"accounts", accounts}});
        } catch (const std::invalid_argument& error) {
            send_json(response, 400, {{"error", error.what()}});
        }
    });
}

} // namespace

void add_control_routes(httplib::Server& server, LocalCloud& cloud)
{
    // Health reads no cloud state, so it answers for as long as the server runs.
    server.Get("/_control/health",
               [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    add_request_routes(server, cloud);
    add_script_routes(server, cloud);
    add_document_routes(server, cloud);
    add_demo_route(server, cloud);
    server.Get("/_control/outbox", [&cloud](const httplib::Request&, httplib::Response& response) {
        send_json(response, 200, cloud.codes.outbox());
    });
    // Puts the clock ahead by "offsetMs" (0 for the system's time), so that a test sees codes expire at once.
    server.Put("/_control/clock", [](const httplib::Request& request, httplib::Response& response) {
        const Json body = Json::parse(request.body, nullptr, false);
        // A body that is not an object, a missing "offsetMs" (read as null) and any value that
        // whole_number does not accept all leave offset empty and get the 400 below.
        const std::optional<long long> offset =
            body.is_object() ? whole_number(body.value("offsetMs", Json())) : std::nullopt;
        if (!offset)
            return send_json(response, 400, {{"error", "give {\"offsetMs\": <whole number>}"}});
        set_clock_offset_ms(*offset);
        send_json(response, 200, {{"success", true}});
    });
    server.Post("/_control/reset", [&cloud](const httplib::Request&, httplib::Response& response) {
        // The clock offset is set outside the cloud, and this handler leaves it as it is.
        cloud.reset();
        send_json(response, 200, {{"success", true}});
    });
}
