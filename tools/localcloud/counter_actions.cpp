// The counter: purchase-token validation, item-by-item verification and sale completion.
// A validated token opens a verification session (a document of its own) that counts the scans of each
// purchased item; the token cannot be validated again while that session is open or once the sale is done.
#include "business_records.h"
#include "clock_text.h"
#include "tallyvane_export.h"

#include <algorithm>

namespace {

// The collection of verification sessions; a session's document id is the verificationSessionId
// given to the counter.
const std::string sessions = "verification_sessions";
// Keys looked up on a purchased item, in this order; each one present and not null adds a
// normalised code, so one item can match a scan under several codes.
constexpr const char* identifier_keys[] = {"barcode",   "barCode",     "sku",  "SKU", "productId",
                                           "productID", "productCode", "code", "id"};
// Taken off the gross to give netAmount, which never goes below zero: a purchase of 1200 nets
// 1000, and one of 150 nets 0.
constexpr double service_charge = 200;
// A session left open this long (a counter that closed mid-way) no longer holds its purchase.
constexpr std::int64_t session_lapse_ms = 15 * 60 * 1000;

// The quantity to verify: a whole number, or a text holding one; 1 otherwise.
long long required_quantity(const Json& item)
{
    return whole_number(item.value("qty", Json())).value_or(1);
}

// What a scanned code or name is compared with, for one purchased item.
Json session_item(const Json& item)
{
    // Codes and names are normalised here the same way items_validation normalises the scanned
    // barcode and productName, so the comparison there can be exact.
    Json codes = Json::array();
    for (const char* key : identifier_keys) {
        if (item.contains(key) && !item[key].is_null())
            codes.push_back(normalised_code(value_text(item[key])));
    }
    Json names = Json::array();
    for (const char* key : {"name", "productName"}) {
        if (item.contains(key) && !item[key].is_null())
            names.push_back(normalised_name(value_text(item[key])));
    }
    // The shown name comes from "name" only, with "Item" when it is empty; "productName" still
    // counts for matching.
    const std::string name = text_field(item, "name");
    return {{"itemName", name.empty() ? "Item" : name},
            {"codes", codes},
            {"names", names},
            {"requiredQty", required_quantity(item)}};
}

// The session's items with their scanned counts, which the session keeps apart, in its map "scanned" by
// item index, so that scans can count them with atomic increments. A count that an excess scan has just
// pushed past the item's quantity (and is about to take back) shows as the quantity.
Json counted_items(Json items, const std::vector<long long>& counts)
{
    // Items past the end of counts show 0. Example: requiredQty 2 with a stored count of 3 shows
    // scannedQty 2.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]["scannedQty"] = std::min(i < counts.size() ? counts[i] : 0, items[i]["requiredQty"].get<long long>());
    return items;
}

std::vector<long long> stored_counts(const Json& session)
{
    const Json scanned = session.value("scanned", Json::object());
    std::vector<long long> counts;
    for (std::size_t i = 0; i < session.value("items", Json::array()).size(); ++i)
        counts.push_back(scanned.is_object() ? whole_number(scanned.value(std::to_string(i), Json())).value_or(0) : 0);
    return counts;
}

bool item_verified(const Json& item)
{
    // An item whose requiredQty is 0 or below counts as verified before any scan.
    return item["scannedQty"].get<long long>() >= item["requiredQty"].get<long long>();
}

bool all_verified(const Json& session)
{
    const Json& items = session["items"];
    // all_of is true for an empty item list, so a session with no items counts as fully verified
    // at once.
    return std::all_of(items.begin(), items.end(), item_verified);
}

Json item_counts(const Json& item, bool every_item_verified)
{
    return {{"itemName", item["itemName"]},
            {"scannedQty", item["scannedQty"]},
            {"requiredQty", item["requiredQty"]},
            {"allItemsVerified", every_item_verified}};
}

// The purchase's gross amount: its amount, else its total, else the sum of its lines.
double purchase_amount(const Json& purchase)
{
    // Example: with neither amount nor total, lines {qty 2, price 5} and {price 3} give 2*5 + 1*3
    // = 13; a line without a price adds 0, and one that is not an object is passed over.
    if (const auto amount = number_field(purchase, "amount"))
        return *amount;
    if (const auto total = number_field(purchase, "total"))
        return *total;
    double sum = 0;
    for (const Json& item : purchase.value("items", Json::array())) {
        if (item.is_object())
            sum += static_cast<double>(required_quantity(item)) * number_field(item, "price").value_or(0);
    }
    return sum;
}

// The request's session when it belongs to the request's store and staff member, or the refusal to send.
std::optional<Json> requested_session(ActionContext& context, ActionReply& refusal, const Json& refusal_fields)
{
    // An empty id never reaches the store and reads as not found.
    const std::string session_id = text_field(context.body, "verificationSessionId");
    std::optional<Json> session =
        session_id.empty() ? std::nullopt : context.services.documents.get(sessions, session_id);
    // A session of another store or staff member gets the same refusal as a missing one, so nobody
    // learns that it exists.
    if (!session || text_field(*session, "storeId") != text_field(context.body, "storeId") ||
        text_field(*session, "staffUid") != text_field(context.body, "staffUid")) {
        refusal = refused(200, "Verification session not found", refusal_fields);
        return std::nullopt;
    }
    (*session)["items"] = counted_items(session->value("items", Json::array()), stored_counts(*session));
    return session;
}

std::optional<ActionReply> closed_session_refusal(const Json& session, const Json& refusal_fields)
{
    const std::string status = text_field(session, "status");
    if (status == "completed")
        return refused(200, "This sale has already been completed", refusal_fields);
    // Any status other than "open" or "completed", such as "lapsed" or none at all, gets the
    // expired message.
    if (status != "open")
        return refused(200, "This verification session has expired. Validate the token again.", refusal_fields);
    return std::nullopt;
}

// Refuses while another counter's session holds the purchase; lets a lapsed one go.
std::optional<ActionReply> purchase_held_refusal(DocumentStore& documents, const std::string& store_id,
                                                 const std::string& purchase_id, std::int64_t now)
{
    // Only open sessions of this store hold the purchase. Example: one opened 5 minutes ago
    // refuses, while one opened 16 minutes ago is marked lapsed and the loop goes on, so every
    // lapsed session is released. A session without a readable createdAt counts as opened at 0 and
    // always lapses.
    for (const Document& session : documents.where(sessions, "purchaseId", purchase_id)) {
        if (text_field(session.fields, "storeId") != store_id || text_field(session.fields, "status") != "open")
            continue;
        const std::int64_t opened = timestamp_ms(session.fields.value("createdAt", Json())).value_or(0);
        if (now - opened < session_lapse_ms)
            return refused(200, "This purchase is already being verified");
        // With status "lapsed" the old session is refused by closed_session_refusal from then on,
        // so its counter must validate the token again.
        documents.update(sessions, session.id, {{"status", "lapsed"}});
    }
    return std::nullopt;
}

ActionReply validate_token(ActionContext& context)
{
    DocumentStore& documents = context.services.documents;
    const std::string store_id = text_field(context.body, "storeId");
    const std::string token = text_field(context.body, "token");
    const std::string staff_uid = text_field(context.body, "staffUid");
    if (store_id.empty() || token.empty())
        return refused(400, "storeId and token are required");

    // Only a staff record that names another store refuses; with no record, or an empty staffUid,
    // the token is still checked.
    const std::optional<Json> staff_record = documents.get(merchant_users, staff_uid);
    if (staff_record && text_field(*staff_record, "storeId") != store_id)
        return refused(200, "You are not assigned to this store");

    // Several of the store's purchases can share a token; the first one not marked "used" is
    // taken.
    const std::vector<Document> found = documents.where(purchases_of(store_id), "token", token);
    if (found.empty())
        return refused(200, "Invalid token");
    const auto unused = std::find_if(found.begin(), found.end(), [](const Document& purchase) {
        return text_field(purchase.fields, "status") != "used";
    });
    if (unused == found.end())
        return refused(200, "This purchase has already been used");
    // Read once, so that the hold check and the new session's createdAt use the same instant.
    const std::int64_t now = now_ms();
    if (auto refusal = purchase_held_refusal(documents, store_id, unused->id, now))
        return *refusal;

    Json items = Json::array();
    Json scanned = Json::object();
    for (const Json& item : unused->fields.value("items", Json::array())) {
        // Lines that are not objects are left out, and the "scanned" keys count only the kept
        // lines, so key i always matches items[i].
        if (item.is_object()) {
            scanned[std::to_string(items.size())] = 0;
            items.push_back(session_item(item));
        }
    }
    const std::string session_id = documents.add(sessions, {{"storeId", store_id},
                                                            {"purchaseId", unused->id},
                                                            {"token", token},
                                                            {"staffUid", staff_uid},
                                                            {"status", "open"},
                                                            {"items", items},
                                                            {"scanned", scanned},
                                                            {"createdAt", timestamp_value(now)}});

    // The counter sees the purchase's fields as plain values, without status, with the token as
    // text and with the new session's id.
    Json view = plain_values(unused->fields);
    view.erase("status");
    view["token"] = text_field(unused->fields, "token");
    view["verificationSessionId"] = session_id;
    return done({{"message", "Token is valid"}, {"data", view}});
}

ActionReply items_validation(ActionContext& context)
{
    // Sent with each refusal, so that the counter always finds "verified": false.
    const Json not_verified{{"verified", false}};
    ActionReply refusal;
    std::optional<Json> session = requested_session(context, refusal, not_verified);
    if (!session)
        return refusal;
    if (auto closed = closed_session_refusal(*session, not_verified))
        return *closed;

    const std::string code = normalised_code(text_field(context.body, "barcode"));
    const std::string name = normalised_name(text_field(context.body, "productName"));
    Json& items = (*session)["items"];
    const auto matches = [&](const Json& item) {
        const auto has = [](const Json& list, const std::string& value) {
            return !value.empty() && std::find(list.begin(), list.end(), value) != list.end();
        };
        return has(item["codes"], code) || has(item["names"], name);
    };
    // The first item whose codes hold the scanned code, or whose names hold the scanned name, is
    // the one counted.
    const auto item = std::find_if(items.begin(), items.end(), matches);
    if (item == items.end())
        return refused(200, "Item is not part of this purchase",
                       {{"verified", false}, {"data", {{"allItemsVerified", all_verified(*session)}}}});
    if (item_verified(*item))
        return refused(200, "Item already fully verified",
                       {{"verified", false}, {"data", item_counts(*item, all_verified(*session))}});

    // Scans of one purchase arrive side by side: count this one and read every count in the same write.
    const std::size_t index = static_cast<std::size_t>(item - items.begin());
    // Example: with three items and the second one scanned, the deltas are {"0": 0, "1": 1, "2":
    // 0}.
    std::vector<std::pair<std::string, long long>> deltas;
    for (std::size_t i = 0; i < items.size(); ++i)
        deltas.emplace_back(std::to_string(i), i == index ? 1 : 0);
    const std::string session_id = text_field(context.body, "verificationSessionId");
    DocumentStore& documents = context.services.documents;
    const std::optional<std::vector<long long>> counts = documents.increment(sessions, session_id, "scanned", deltas);
    // The session disappeared between the read above and this write.
    if (!counts)
        return refused(200, "Verification session not found", not_verified);
    // Example: with requiredQty 2 and a stored count of 1, two scans at once bring the count to 2
    // and 3; the scan that saw 2 is counted, and the scan that saw 3 is refused.
    const bool counted = (*counts)[index] <= (*item)["requiredQty"].get<long long>();
    // counted_items caps each count at its quantity, so the refused scan still reports 2 of 2.
    items = counted_items(items, *counts);
    const Json& counted_item = items[index];
    if (!counted) {
        // Another scan of the same item took its last unit first.
        documents.increment(sessions, session_id, "scanned", {{std::to_string(index), -1}});
        return refused(200, "Item already fully verified",
                       {{"verified", false}, {"data", item_counts(counted_item, all_verified(*session))}});
    }
    return done({{"verified", true},
                 {"message", "Item verified"},
                 {"data", item_counts(counted_item, all_verified(*session))}});
}

std::string name_or(DocumentStore& documents, const std::string& collection, const std::string& id,
                    const std::string& fallback)
{
    // Falls back when the id is empty, the record is missing or its name is empty.
    const std::optional<Json> record = id.empty() ? std::nullopt : documents.get(collection, id);
    const std::string name = record ? text_field(*record, "name") : std::string();
    return name.empty() ? fallback : name;
}

// Marks the purchase used by the staff member and hands back the receipt data and the Tallyvane export.
// Asked again for a session it completed, it answers as it did the first time (the counter may not have
// received that answer).
ActionReply complete_items_validation(ActionContext& context)
{
    ActionReply refusal;
    const std::optional<Json> session = requested_session(context, refusal, Json::object());
    if (!session)
        return refusal;
    // Checked before closed_session_refusal, which would otherwise refuse every completed session;
    // the stored receipt and export are sent unchanged.
    if (text_field(*session, "status") == "completed" && session->contains("receipt"))
        return done({{"message", "Sale completed"},
                     {"data", (*session)["receipt"]},
                     {"tallyvaneExport", (*session)["tallyvaneExport"]}});
    if (auto closed = closed_session_refusal(*session, Json::object()))
        return *closed;
    // Refuses until every item's capped scanned count reaches its required quantity.
    if (!all_verified(*session))
        return refused(200, "Not all items have been verified");

    DocumentStore& documents = context.services.documents;
    const std::string store_id = text_field(context.body, "storeId");
    const std::string staff_uid = text_field(context.body, "staffUid");
    const std::string session_id = text_field(context.body, "verificationSessionId");
    const std::string purchase_id = text_field(*session, "purchaseId");
    // The purchase is read from the store named in the body, which requested_session has already
    // matched against the session's storeId.
    const std::optional<Json> purchase = documents.get(purchases_of(store_id), purchase_id);
    if (!purchase)
        return refused(200, "Purchase not found");
    // The purchase may have been marked used by another session since this session opened.
    if (text_field(*purchase, "status") == "used")
        return refused(200, "This purchase has already been used");

    const double amount = purchase_amount(*purchase);
    const Json net_amount = money_value(std::max(0.0, amount - service_charge));
    // The session id serves as the transaction id, so the receipt's transactionId equals
    // verificationSessionId, and completed_ms gives every timestamp of this sale the same instant.
    const CompletedSale sale{session_id,
                             store_id,
                             name_or(documents, stores, store_id, "Store"),
                             staff_uid,
                             name_or(documents, staff_of(store_id), staff_uid, "Staff"),
                             text_field(*purchase, "reference"),
                             text_field(*purchase, "token"),
                             plain_values(purchase->value("items", Json::array())),
                             now_ms()};
    // total and amount both hold the gross amount; netAmount is the gross less the service charge,
    // never below zero.
    const Json receipt{{"transactionId", sale.transaction_id},
                       {"reference", sale.reference},
                       {"token", sale.token},
                       {"storeName", sale.store_name},
                       {"cashierName", sale.cashier_name},
                       {"items", sale.items},
                       {"total", money_value(amount)},
                       {"amount", money_value(amount)},
                       {"serviceCharge", money_value(service_charge)},
                       {"netAmount", net_amount},
                       {"date", receipt_date(sale.completed_ms)},
                       {"completedAt", rfc3339_utc(sale.completed_ms)}};
    const Json export_block = tallyvane_export(context.services.tallyvane_dir, sale);

    // The purchase is marked used before the session is closed. The session then stores the
    // receipt and export block that a repeated completion replays.
    documents.update(purchases_of(store_id), purchase_id,
                     {{"status", "used"},
                      {"usedAt", timestamp_value(sale.completed_ms)},
                      {"staffId", staff_uid},
                      {"amount", money_value(amount)},
                      {"netAmount", net_amount}});
    documents.update(sessions, session_id,
                     {{"status", "completed"},
                      {"completedAt", timestamp_value(sale.completed_ms)},
                      {"receipt", receipt},
                      {"tallyvaneExport", export_block}});
    return done({{"message", "Sale completed"}, {"data", receipt}, {"tallyvaneExport", export_block}});
}

} // namespace

// Registers the three counter actions under the action names that requests give.
void add_counter_actions(ActionTable& table)
{
    table["validate_token"] = {validate_token, FailureKey::message, "staffUid"};
    table["items_validation"] = {items_validation, FailureKey::message, "staffUid"};
    table["complete_items_validation"] = {complete_items_validation, FailureKey::message, "staffUid"};
    // A token opens one session at a time; item scans count with atomic increments and need no lock.
    table["validate_token"].scope = [](const ActionContext& context) {
        // Example: store "s1" and token "ABC" give the scope "token:s1/ABC", so two validations of
        // the same token in one store share a scope.
        return std::vector<std::string>{"token:" + text_field(context.body, "storeId") + "/" +
                                        text_field(context.body, "token")};
    };
    // Completions of one verificationSessionId share a scope, so a repeated completion of that
    // session meets the "completed" status and receipt that the first one wrote.
    table["complete_items_validation"].scope = locked_by({{"session", "verificationSessionId"}});
}
