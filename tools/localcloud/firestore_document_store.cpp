/*
 * Implements DocumentStore over the Firestore emulator's REST interface. Each operation builds a
 * request target from the documents root and a percent-encoded path, then sends it through call,
 * which borrows a pooled HTTP client. The reply's status becomes a result, or a runtime_error from
 * fail. Field values go out through typed_fields or typed_value and come back through
 * plain_fields. Batched creates and counter increments use a single :commit request, and clear
 * uses the emulator-only endpoint.
 */
#include "firestore_document_store.h"

#include "firestore_values.h"

#include <httplib.h>

#include <cctype>
#include <stdexcept>

namespace {

constexpr int page_size = 300;

std::string percent_encoded(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        // Letters, digits and -_.~ are kept. Every other byte, including each byte of a UTF-8
        // character, becomes %XX in upper-case hex, so a space becomes %20 and "/" becomes %2F.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hex[c >> 4]);
            encoded.push_back(hex[c & 15]);
        }
    }
    return encoded;
}

// "stores/s 1/purchases" as a URL path, each segment encoded.
std::string encoded_path(const std::string& path)
{
    std::string encoded;
    std::size_t start = 0;
    // Splits at each slash and encodes each segment, so "stores/s 1/purchases" becomes
    // "/stores/s%201/purchases". The <= lets the last segment be written even when it is empty, so
    // an empty path gives "/".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        encoded += "/" + percent_encoded(path.substr(start, end - start));
        start = end + 1;
    }
    return encoded;
}

// A field name as a field path: plain names as they are, any other in back quotes.
std::string field_path(const std::string& name)
{
    // A plain name is non-empty, does not start with a digit and holds only letters, digits and
    // underscores. "storeId" stays as it is, while "2x" and "a.b" become `2x` and `a.b`, with
    // backquotes and backslashes escaped by a backslash.
    const bool plain =
        !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
    if (plain)
        return name;
    std::string quoted = "`";
    for (const char c : name) {
        if (c == '`' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "`";
}

Document document_of(const Json& rest_document)
{
    const std::string name = text_field(rest_document, "name");
    // The id is whatever follows the last slash of the resource name; a document without fields
    // gets an empty object.
    return {name.substr(name.rfind('/') + 1), plain_fields(rest_document.value("fields", Json::object()))};
}

[[noreturn]] void fail(const std::string& what, int status, const Json& body)
{
    // The error status and message are added when the body carries them; status 0 is reported as
    // no connection.
    const Json error = body.is_object() ? body.value("error", Json::object()) : Json::object();
    const std::string detail =
        error.is_object() ? text_field(error, "status") + " " + text_field(error, "message") : std::string();
    throw std::runtime_error("Firestore " + what + " failed (" +
                             (status == 0 ? std::string("no connection") : std::to_string(status)) + ") " + detail);
}

} // namespace

FirestoreDocumentStore::FirestoreDocumentStore(std::string host_port, std::string project)
    : m_host_port(std::move(host_port))
    , m_documents_root("/v1/projects/" + percent_encoded(project) + "/databases/(default)/documents")
    , m_emulator_documents("/emulator/v1/projects/" + percent_encoded(project) + "/databases/(default)/documents")
{
}

FirestoreDocumentStore::~FirestoreDocumentStore() = default;

std::unique_ptr<httplib::Client> FirestoreDocumentStore::take_client()
{
    {
        // The lock covers only the idle list, so a new client is built outside it and callers on
        // several threads each get their own client.
        std::lock_guard lock(m_clients_mutex);
        if (!m_idle_clients.empty()) {
            std::unique_ptr<httplib::Client> client = std::move(m_idle_clients.back());
            m_idle_clients.pop_back();
            return client;
        }
    }
    // A new client keeps its connection alive, waits 5 seconds to connect and waits 30 seconds for
    // a reply.
    auto client = std::make_unique<httplib::Client>("http://" + m_host_port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(30);
    return client;
}

void FirestoreDocumentStore::return_client(std::unique_ptr<httplib::Client> client)
{
    std::lock_guard lock(m_clients_mutex);
    m_idle_clients.push_back(std::move(client));
}

FirestoreDocumentStore::Reply FirestoreDocumentStore::call(const std::string& method, const std::string& target,
                                                           const Json& body)
{
    std::unique_ptr<httplib::Client> client = take_client();
    const httplib::Headers headers{{"Authorization", "Bearer owner"}};
    const std::string payload = body.is_null() ? std::string() : body.dump();
    httplib::Result result = method == "GET"     ? client->Get(target, headers)
                             : method == "POST"  ? client->Post(target, headers, payload, "application/json")
                             : method == "PATCH" ? client->Patch(target, headers, payload, "application/json")
                                                 : client->Delete(target, headers);
    // A failed request returns an empty Reply, and the client is destroyed instead of going back
    // to the pool.
    if (!result)
        return {};
    // With exceptions off, a body that is not JSON parses to a discarded value instead of
    // throwing, so callers check both the status and the shape.
    Reply reply{result->status, Json::parse(result->body, nullptr, false)};
    return_client(std::move(client));
    return reply;
}

std::optional<Json> FirestoreDocumentStore::get(const std::string& collection, const std::string& id)
{
    const Reply reply = call("GET", m_documents_root + encoded_path(collection + "/" + id));
    // A missing document is not an error; it is reported as no value.
    if (reply.status == 404)
        return std::nullopt;
    if (reply.status != 200)
        fail("read of " + collection + "/" + id, reply.status, reply.body);
    return document_of(reply.body).fields;
}

void FirestoreDocumentStore::set(const std::string& collection, const std::string& id, const Json& fields)
{
    // PATCH without an update mask writes the given fields as the whole document and creates the
    // document when it is missing.
    const Reply reply =
        call("PATCH", m_documents_root + encoded_path(collection + "/" + id), {{"fields", typed_fields(fields)}});
    if (reply.status != 200)
        fail("write of " + collection + "/" + id, reply.status, reply.body);
}

std::string FirestoreDocumentStore::add(const std::string& collection, const Json& fields)
{
    std::string id = new_document_id();
    set(collection, id, fields);
    return id;
}

void FirestoreDocumentStore::remove(const std::string& collection, const std::string& id)
{
    const Reply reply = call("DELETE", m_documents_root + encoded_path(collection + "/" + id));
    if (reply.status != 200)
        fail("removal of " + collection + "/" + id, reply.status, reply.body);
}

std::vector<Document> FirestoreDocumentStore::list(const std::string& collection)
{
    std::vector<Document> documents;
    std::string page_token;
    do {
        std::string target = m_documents_root + encoded_path(collection) + "?pageSize=" + std::to_string(page_size);
        if (!page_token.empty())
            target += "&pageToken=" + percent_encoded(page_token);
        const Reply reply = call("GET", target);
        if (reply.status != 200)
            fail("listing of " + collection, reply.status, reply.body);
        for (const Json& document : reply.body.value("documents", Json::array()))
            documents.push_back(document_of(document));
        page_token = text_field(reply.body, "nextPageToken");
        // The emulator hands out a page token even after the last page; an empty page ends the listing.
        if (!reply.body.contains("documents"))
            break;
    } while (!page_token.empty());
    return documents;
}

std::vector<Document> FirestoreDocumentStore::where(const std::string& collection, const std::string& field,
                                                    const Json& value)
{
    // The query runs at the parent document, with the last segment as the collection id:
    // "stores/s1/staff" gives parent "stores/s1" and id "staff", while "stores" has no parent and
    // runs at the documents root.
    const std::size_t last_slash = collection.rfind('/');
    const std::string parent = last_slash == std::string::npos ? std::string() : collection.substr(0, last_slash);
    const std::string collection_id = collection.substr(last_slash == std::string::npos ? 0 : last_slash + 1);
    const Json query{
        {"structuredQuery",
         {{"from", Json::array({{{"collectionId", collection_id}}})},
          {"where",
           {{"fieldFilter",
             {{"field", {{"fieldPath", field_path(field)}}}, {"op", "EQUAL"}, {"value", typed_value(value)}}}}}}}};
    const Reply reply =
        call("POST", m_documents_root + (parent.empty() ? std::string() : encoded_path(parent)) + ":runQuery", query);
    // runQuery answers with a JSON array of results; anything else is treated as a failure.
    if (reply.status != 200 || !reply.body.is_array())
        fail("query of " + collection, reply.status, reply.body);
    // A query without a match answers with one element that holds only a read time.
    std::vector<Document> documents;
    for (const Json& element : reply.body) {
        if (element.contains("document"))
            documents.push_back(document_of(element["document"]));
    }
    return documents;
}

bool FirestoreDocumentStore::update(const std::string& collection, const std::string& id, const Json& changes,
                                    const std::vector<std::string>& removed_fields)
{
    // The exists precondition turns a missing document into a 404, reported as false, instead of
    // creating it. Every changed and removed field goes into the mask, so all other fields are
    // kept.
    std::string target = m_documents_root + encoded_path(collection + "/" + id) + "?currentDocument.exists=true";
    for (const auto& [key, value] : changes.items())
        target += "&updateMask.fieldPaths=" + percent_encoded(field_path(key));
    // A field named in the mask but missing from the body is removed.
    for (const std::string& key : removed_fields)
        target += "&updateMask.fieldPaths=" + percent_encoded(field_path(key));
    const Reply reply = call("PATCH", target, {{"fields", typed_fields(changes)}});
    if (reply.status == 404)
        return false;
    if (reply.status != 200)
        fail("update of " + collection + "/" + id, reply.status, reply.body);
    return true;
}

// Unlike the URL targets, the collection and id are joined here without percent-encoding.
std::string FirestoreDocumentStore::resource_name(const std::string& collection, const std::string& id) const
{
    // The root without its "/v1/" names the documents in a write.
    return m_documents_root.substr(4) + "/" + collection + "/" + id;
}

std::vector<std::string> FirestoreDocumentStore::add_all(const std::string& collection,
                                                         const std::vector<Json>& documents)
{
    std::vector<std::string> ids;
    Json writes = Json::array();
    // Each write gets a fresh id and an exists-false precondition, so it can only create; the
    // single commit applies all writes or none.
    for (const Json& fields : documents) {
        ids.push_back(new_document_id());
        writes.push_back(
            {{"update", {{"name", resource_name(collection, ids.back())}, {"fields", typed_fields(fields)}}},
             {"currentDocument", {{"exists", false}}}});
    }
    // An empty list sends no request and returns no ids.
    if (writes.empty())
        return ids;
    const Reply reply = call("POST", m_documents_root + ":commit", {{"writes", writes}});
    if (reply.status != 200)
        fail("batched write to " + collection, reply.status, reply.body);
    return ids;
}

std::optional<std::vector<long long>>
FirestoreDocumentStore::increment(const std::string& collection, const std::string& id, const std::string& map_field,
                                  const std::vector<std::pair<std::string, long long>>& deltas)
{
    Json transforms = Json::array();
    for (const auto& [key, delta] : deltas) {
        // Each counter is addressed as the map field, a dot and the key, each quoted as needed:
        // map field "counts" and key "a b" give counts.`a b`.
        transforms.push_back({{"fieldPath", field_path(map_field) + "." + field_path(key)},
                              {"increment", {{"integerValue", std::to_string(delta)}}}});
    }
    // An update with an empty mask changes nothing but what the transforms do.
    const Json write{{"update", {{"name", resource_name(collection, id)}}},
                     {"updateMask", {{"fieldPaths", Json::array()}}},
                     {"updateTransforms", transforms},
                     {"currentDocument", {{"exists", true}}}};
    const Reply reply = call("POST", m_documents_root + ":commit", {{"writes", Json::array({write})}});
    // A missing document fails the precondition.
    const Json error = reply.body.is_object() ? reply.body.value("error", Json::object()) : Json::object();
    // Depending on the reply, a missing document shows as status 404 or as an error status of
    // FAILED_PRECONDITION or NOT_FOUND; all three mean there is no document.
    if (reply.status == 404 || (error.is_object() && text_field(error, "status") == "FAILED_PRECONDITION") ||
        (error.is_object() && text_field(error, "status") == "NOT_FOUND"))
        return std::nullopt;
    if (reply.status != 200)
        fail("counting in " + collection + "/" + id, reply.status, reply.body);
    std::vector<long long> values;
    const Json results = reply.body.is_object() ? reply.body.value("writeResults", Json::array()) : Json::array();
    // The single write's transformResults hold one value per transform, in order. Each value is
    // read through plain_fields by wrapping it as a one-field map, and 0 is used when whole_number
    // gives no value.
    if (!results.empty() && results[0].is_object()) {
        for (const Json& value : results[0].value("transformResults", Json::array()))
            values.push_back(whole_number(plain_fields({{"v", value}}).value("v", Json())).value_or(0));
    }
    // A count that differs from the number of deltas means the reply cannot be matched to the
    // counters.
    if (values.size() != deltas.size())
        fail("counting in " + collection + "/" + id, reply.status, reply.body);
    return values;
}

void FirestoreDocumentStore::clear()
{
    // One DELETE on the emulator path removes every document in the database.
    const Reply reply = call("DELETE", m_emulator_documents);
    if (reply.status != 200)
        fail("clearing", reply.status, reply.body);
}
