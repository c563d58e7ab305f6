/*
 * Validates demo data, resets both emulators and loads the data into them. load_demo_data checks
 * the account list, replaces every time marker with a timestamp, and checks every document path
 * and field object before it clears the document store and the accounts. It then creates each
 * account, builds that account's sign-in row from the resolved documents, and writes the documents
 * last.
 */
#include "demo_data.h"

#include "clock_text.h"
#include "document_store.h"
#include "user_accounts.h"

#include <stdexcept>

namespace {

constexpr std::int64_t minute_ms = 60 * 1000;
constexpr std::int64_t day_ms = 24 * 60 * minute_ms;

std::optional<std::int64_t> marker_count(const std::string& text, const std::string& prefix)
{
    // Accepts only the prefix followed by one to six digits, so "$daysAgo:3" gives 3, while
    // "$daysAgo:", "$daysAgo:-3" or a seven-digit count give nothing and stoll cannot overflow.
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 6 ||
        text.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return std::nullopt;
    return std::stoll(text.substr(prefix.size()));
}

std::int64_t marker_time(const std::string& marker, std::int64_t now)
{
    if (marker == "$now")
        return now;
    if (const auto minutes = marker_count(marker, "$minutesAgo:"))
        return std::max(now - *minutes * minute_ms, start_of_local_day_ms(now));
    if (const auto days = marker_count(marker, "$daysAgo:"))
        return now - *days * day_ms;
    // Any other text beginning with "$" is rejected, so the data cannot hold such a string as
    // plain text.
    throw std::invalid_argument("unknown time marker " + marker);
}

struct DocumentPath {
    std::string collection;
    std::string id;
};

// "stores/s1/staff/u1": collection "stores/s1/staff", id "u1".
DocumentPath document_path(const std::string& path)
{
    std::size_t segments = 1;
    // A leading, trailing or doubled slash is rejected. segments is the slash count plus one, so
    // "stores/s1/staff/u1" has 4 and is a document, while "stores/s1/staff" has 3 and is a
    // collection.
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (path[at] == '/' && (at == 0 || at + 1 == path.size() || path[at + 1] == '/'))
            throw std::invalid_argument("bad document path " + path);
        segments += path[at] == '/';
    }
    if (path.empty() || segments % 2 != 0)
        throw std::invalid_argument("not a document path: " + path);
    const std::size_t last_slash = path.rfind('/');
    return {path.substr(0, last_slash), path.substr(last_slash + 1)};
}

void check_accounts(const Json& accounts)
{
    // A missing "accounts" key arrives as null and fails here too.
    if (!accounts.is_array())
        throw std::invalid_argument("\"accounts\" must be a list");
    for (const Json& account : accounts) {
        for (const char* key : {"uid", "email", "password"}) {
            if (text_field(account, key).empty())
                throw std::invalid_argument(std::string("every account needs \"") + key + "\"");
        }
    }
}

// The table row of one account, from the documents it is about to load.
Json account_row(const Json& account, const Json& documents)
{
    // The records are keyed by full path, so the user is "merchant_users/<uid>"; a missing user or
    // store leaves the role or store name empty.
    const Json user = documents.value("merchant_users/" + text_field(account, "uid"), Json::object());
    const std::string store_id = text_field(user, "storeId");
    const Json store = documents.value("stores/" + store_id, Json::object());
    std::string role = text_field(user, "role");
    if (is_true(user, "deviceLocked"))
        role += " (device locked)";
    return {{"email", account["email"]},
            {"password", account["password"]},
            {"role", role},
            {"store", text_field(store, "name").empty() ? store_id : text_field(store, "name")}};
}

// The data with every time marker replaced by its timestamp value.
Json resolve_time_markers(const Json& data, std::int64_t now_ms)
{
    if (data.is_string()) {
        const std::string text = data.get<std::string>();
        return text.rfind('$', 0) == 0 ? timestamp_value(marker_time(text, now_ms)) : data;
    }
    if (!data.is_structured())
        return data;
    Json resolved = data;
    // Only values are replaced, so object keys that begin with "$" are left as they are.
    for (auto& value : resolved)
        value = resolve_time_markers(value, now_ms);
    return resolved;
}

} // namespace

Json load_demo_data(const Json& demo, DocumentStore& documents, UserAccounts& accounts, std::int64_t now_ms)
{
    if (!demo.is_object())
        throw std::invalid_argument("the demo data must be a JSON object");
    const Json account_list = demo.value("accounts", Json());
    check_accounts(account_list);
    const Json records = resolve_time_markers(demo.value("documents", Json()), now_ms);
    if (!records.is_object())
        throw std::invalid_argument("\"documents\" must map document paths to their fields");
    for (const auto& [path, fields] : records.items()) {
        // Called only for its checks; the split is computed again when the documents are written.
        document_path(path);
        if (!fields.is_object())
            throw std::invalid_argument("the fields of " + path + " must be an object");
    }

    // Nothing is removed until every check above has passed.
    documents.clear();
    if (!accounts.remove_all())
        throw std::runtime_error("the Auth emulator did not remove its accounts");
    Json rows = Json::array();
    for (const Json& account : account_list) {
        const UserAccounts::Created created =
            accounts.create(text_field(account, "email"), text_field(account, "password"),
                            text_field(account, "displayName"), text_field(account, "uid"));
        // An empty uid means the account was not created; created.error says why.
        if (created.uid.empty())
            throw std::runtime_error("account " + text_field(account, "email") + ": " + created.error);
        rows.push_back(account_row(account, records));
    }
    for (const auto& [path, fields] : records.items()) {
        const DocumentPath where = document_path(path);
        documents.set(where.collection, where.id, fields);
    }
    return rows;
}
