// Store creation, editing and the two-step deletion with a mailed code.
#include "business_records.h"
#include "clock_text.h"
#include "one_time_codes.h"

#include <algorithm>

namespace {

// The subject ties a code to one owner and one store. For example, "u1/s9" is issued and can then
// be consumed only by a request naming uid u1 and store s9.
std::string store_code_subject(const std::string& uid, const std::string& store_id)
{
    return uid + "/" + store_id;
}

// The owner comes from the caller's uid, not the body, and is empty when there is none. lat and
// lng must be numbers but may be zero, since only their presence is checked. address,
// businessHours and bankDetails are optional.
ActionReply create_store(ActionContext& context)
{
    const Json& body = context.body;
    DocumentStore& documents = context.services.documents;
    const std::string owner = context.caller_uid.value_or("");
    const std::string name = text_field(body, "name");
    const std::optional<double> lat = number_field(body, "lat");
    const std::optional<double> lng = number_field(body, "lng");
    if (name.empty() || !lat || !lng)
        return refused(400, "Store name and location are required");

    const std::string store_id = documents.add(stores, {{"ownerId", owner},
                                                        {"name", name},
                                                        {"address", text_field(body, "address")},
                                                        {"lat", *lat},
                                                        {"lng", *lng},
                                                        {"businessHours", body.value("businessHours", Json::array())},
                                                        {"bankDetails", body.value("bankDetails", Json::object())},
                                                        {"role", "store"},
                                                        {"createdAt", timestamp_value(now_ms())}});
    // The new store id is appended to every product the owner already has. A product without
    // storeIds gets a one-element array. The id is freshly added, so it cannot already be listed.
    if (is_true(body, "useExistingProducts")) {
        for (Document& product : documents.where(products, "ownerId", owner)) {
            Json store_ids = product.fields.value("storeIds", Json::array());
            store_ids.push_back(store_id);
            documents.update(products, product.id, {{"storeIds", store_ids}});
        }
    }
    return done({{"message", "Store created"}, {"storeId", store_id}});
}

// Only the name is required. address is overwritten with the body's value, which becomes empty
// when the field is absent.
ActionReply edit_store(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    const std::string store_id = text_field(context.body, "storeId");
    if (auto refusal = store_owner_refusal(context.services.documents, store_id, uid, AdminStore::refused))
        return *refusal;
    const std::string name = text_field(context.body, "name");
    if (name.empty())
        return refused(400, "Store name is required");
    context.services.documents.update(stores, store_id,
                                      {{"name", name}, {"address", text_field(context.body, "address")}});
    return done({{"message", "Store updated"}});
}

// This step only issues a code bound to the uid and store, sent to the account's email address.
// Nothing is deleted until confirm_delete_store consumes that code.
ActionReply request_delete_store_token(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    const std::string store_id = text_field(context.body, "storeId");
    if (auto refusal = store_owner_refusal(context.services.documents, store_id, uid, AdminStore::refused))
        return *refusal;
    context.services.codes.issue("delete_store", store_code_subject(uid, store_id),
                                 account_email(context.services.documents, uid));
    return done({{"message", "A confirmation code has been sent to your email"}});
}

// Products sold only here go with the store; shared ones stay and lose the store.
ActionReply confirm_delete_store(ActionContext& context)
{
    DocumentStore& documents = context.services.documents;
    const std::string uid = text_field(context.body, "uid");
    const std::string store_id = text_field(context.body, "storeId");
    if (auto refusal = store_owner_refusal(documents, store_id, uid, AdminStore::refused))
        return *refusal;
    // The code is consumed only after ownership passes. A wrong or expired token stops the
    // deletion with 400 before any product or staff record changes.
    if (!context.services.codes.consume("delete_store", store_code_subject(uid, store_id),
                                        text_field(context.body, "token")))
        return refused(400, "Invalid or expired token");

    int deleted_products = 0;
    int updated_products = 0;
    // Each of the owner's products is handled according to its storeIds when deleting s1. With
    // [s1, s2], the list becomes [s2] and the product counts as updated. With [s1], the product is
    // removed and counts as deleted. With [s2], nothing changes and the product is not counted.
    for (const Document& product : documents.where(products, "ownerId", uid)) {
        Json store_ids = product.fields.value("storeIds", Json::array());
        const auto before = store_ids.size();
        // Erase-remove drops every occurrence of the store id, so a repeated entry is cleared as
        // well.
        store_ids.erase(std::remove(store_ids.begin(), store_ids.end(), Json(store_id)), store_ids.end());
        if (store_ids.size() == before)
            continue;
        if (store_ids.empty()) {
            documents.remove(products, product.id);
            ++deleted_products;
        } else {
            documents.update(products, product.id, {{"storeIds", store_ids}});
            ++updated_products;
        }
    }
    // Staff members are removed one by one through remove_staff_member before the store document
    // itself goes.
    for (const Document& staff : documents.list(staff_of(store_id)))
        remove_staff_member(context.services, store_id, staff.id);
    documents.remove(stores, store_id);
    return done({{"message", "Store deleted successfully"},
                 {"deletedProducts", deleted_products},
                 {"updatedProducts", updated_products}});
}

} // namespace

void add_store_actions(ActionTable& table)
{
    table["createStore"] = {create_store, FailureKey::error, ""};
    table["edit_store"] = {edit_store, FailureKey::error, "uid"};
    table["request_delete_store_token"] = {request_delete_store_token, FailureKey::error, "uid"};
    table["confirm_delete_store"] = {confirm_delete_store, FailureKey::error, "uid"};
    // Creating a store may add it to every product of the owner.
    table["createStore"].scope = [](const ActionContext& context) {
        return std::vector<std::string>{"owner:" + context.caller_uid.value_or("")};
    };
    table["edit_store"].scope = locked_by({{"store", "storeId"}});
    // Confirmation rewrites or removes the owner's products and removes the store's staff, so it
    // is scoped by both the owner and the store.
    table["confirm_delete_store"].scope = locked_by({{"owner", "uid"}, {"store", "storeId"}});
}
