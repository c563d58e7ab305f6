// The counter: purchase-token validation, item-by-item verification and sale completion.
// A validated token opens a verification session that counts the scans of each purchased item.
#include "business_records.h"
#include "clock_text.h"
#include "tallyvane_export.h"

#include <algorithm>

namespace {

const std::string sessions = "verification_sessions";
constexpr const char *identifier_keys[] = {"barcode", "barCode", "sku", "SKU", "productId", "productID",
                                           "productCode", "code", "id"};

int required_quantity(const Json &item)
{
    const std::optional<double> qty = number_field(item, "qty");
    return qty && *qty == static_cast<int>(*qty) ? static_cast<int>(*qty) : 1;
}

// What a scanned code or name is compared with, for one purchased item.
Json session_item(const Json &item)
{
    Json codes = Json::array();
    for (const char *key : identifier_keys) {
        if (item.contains(key) && !item[key].is_null())
            codes.push_back(normalised_code(value_text(item[key])));
    }
    Json names = Json::array();
    for (const char *key : {"name", "productName"}) {
        if (item.contains(key) && !item[key].is_null())
            names.push_back(normalised_name(value_text(item[key])));
    }
    const std::string name = text_field(item, "name");
    return {{"itemName", name.empty() ? "Item" : name},
            {"codes", codes},
            {"names", names},
            {"requiredQty", required_quantity(item)},
            {"scannedQty", 0}};
}

bool item_verified(const Json &item)
{
    return item["scannedQty"].get<int>() >= item["requiredQty"].get<int>();
}

bool all_verified(const Json &session)
{
    const Json &items = session["items"];
    return std::all_of(items.begin(), items.end(), item_verified);
}

Json item_counts(const Json &item, bool every_item_verified)
{
    return {{"itemName", item["itemName"]},
            {"scannedQty", item["scannedQty"]},
            {"requiredQty", item["requiredQty"]},
            {"allItemsVerified", every_item_verified}};
}

// The open session of the request's store, or the refusal to send.
std::optional<Json> open_session(ActionContext &context, ActionReply &refusal, Json refusal_fields)
{
    const std::string session_id = text_field(context.body, "verificationSessionId");
    std::optional<Json> session = session_id.empty() ? std::nullopt : context.services.documents.get(sessions, session_id);
    if (!session || text_field(*session, "storeId") != text_field(context.body, "storeId")) {
        refusal = refused(200, "Verification session not found", std::move(refusal_fields));
        return std::nullopt;
    }
    if (text_field(*session, "status") != "open") {
        refusal = refused(200, "This sale has already been completed", std::move(refusal_fields));
        return std::nullopt;
    }
    return session;
}

ActionReply validate_token(ActionContext &context)
{
    DocumentStore &documents = context.services.documents;
    const std::string store_id = text_field(context.body, "storeId");
    const std::string token = text_field(context.body, "token");
    const std::string staff_uid = text_field(context.body, "staffUid");
    if (store_id.empty() || token.empty())
        return refused(400, "storeId and token are required");

    const std::optional<Json> staff_record = documents.get(merchant_users, staff_uid);
    if (staff_record && text_field(*staff_record, "storeId") != store_id)
        return refused(200, "You are not assigned to this store");

    const std::vector<Document> found = documents.where(purchases_of(store_id), "token", token);
    if (found.empty())
        return refused(200, "Invalid token");
    const Document &purchase = found.front();
    if (text_field(purchase.fields, "status") == "used")
        return refused(200, "This purchase has already been used");

    Json items = Json::array();
    for (const Json &item : purchase.fields.value("items", Json::array())) {
        if (item.is_object())
            items.push_back(session_item(item));
    }
    const std::string session_id = documents.add(sessions, {{"storeId", store_id},
                                                            {"purchaseId", purchase.id},
                                                            {"staffUid", staff_uid},
                                                            {"status", "open"},
                                                            {"items", items},
                                                            {"createdAt", timestamp_value(now_ms())}});

    Json view = plain_values(purchase.fields);
    view.erase("status");
    view.erase("usedAt");
    view.erase("staffId");
    view["verificationSessionId"] = session_id;
    return done({{"message", "Token is valid"}, {"data", view}});
}

ActionReply items_validation(ActionContext &context)
{
    ActionReply refusal;
    std::optional<Json> session = open_session(context, refusal, {{"verified", false}});
    if (!session)
        return refusal;

    const std::string code = normalised_code(text_field(context.body, "barcode"));
    const std::string name = normalised_name(text_field(context.body, "productName"));
    Json &items = (*session)["items"];
    const auto matches = [&](const Json &item) {
        const auto has = [](const Json &list, const std::string &value) {
            return !value.empty() && std::find(list.begin(), list.end(), value) != list.end();
        };
        return has(item["codes"], code) || has(item["names"], name);
    };
    const auto item = std::find_if(items.begin(), items.end(), matches);
    if (item == items.end())
        return refused(200, "Item is not part of this purchase",
                       {{"verified", false}, {"data", {{"allItemsVerified", all_verified(*session)}}}});
    if (item_verified(*item))
        return refused(200, "Item already fully verified",
                       {{"verified", false}, {"data", item_counts(*item, all_verified(*session))}});

    (*item)["scannedQty"] = (*item)["scannedQty"].get<int>() + 1;
    const Json counts = item_counts(*item, all_verified(*session));
    context.services.documents.update(sessions, text_field(context.body, "verificationSessionId"), {{"items", items}});
    return done({{"verified", true}, {"message", "Item verified"}, {"data", counts}});
}

// Marks the purchase used by the staff member and hands back the receipt data and the Tallyvane export.
ActionReply complete_items_validation(ActionContext &context)
{
    ActionReply refusal;
    const std::optional<Json> session = open_session(context, refusal, Json::object());
    if (!session)
        return refusal;
    if (!all_verified(*session))
        return refused(200, "Not all items have been verified");

    DocumentStore &documents = context.services.documents;
    const std::string store_id = text_field(context.body, "storeId");
    const std::string staff_uid = text_field(context.body, "staffUid");
    const std::string session_id = text_field(context.body, "verificationSessionId");
    const std::string purchase_id = text_field(*session, "purchaseId");
    const std::optional<Json> purchase = documents.get(purchases_of(store_id), purchase_id);
    if (!purchase)
        return refused(200, "Purchase not found");
    if (text_field(*purchase, "status") == "used")
        return refused(200, "This purchase has already been used");

    const std::int64_t completed = now_ms();
    documents.update(purchases_of(store_id), purchase_id,
                     {{"status", "used"}, {"usedAt", timestamp_value(completed)}, {"staffId", staff_uid}});
    documents.update(sessions, session_id, {{"status", "completed"}, {"completedAt", timestamp_value(completed)}});

    const Json plain = plain_values(*purchase);
    Json data = Json::object();
    for (const char *key : {"items", "amount", "total", "reference", "token"}) {
        if (plain.contains(key))
            data[key] = plain[key];
    }
    return done({{"message", "Sale completed"},
                 {"data", data},
                 {"tallyvaneExport", tallyvane_export(context.services.tallyvane_dir, session_id, store_id, staff_uid,
                                                      plain, completed)}});
}

} // namespace

void add_counter_actions(ActionTable &table)
{
    table["validate_token"] = {validate_token, FailureKey::message, "staffUid"};
    table["items_validation"] = {items_validation, FailureKey::message, "staffUid"};
    table["complete_items_validation"] = {complete_items_validation, FailureKey::message, "staffUid"};
}
