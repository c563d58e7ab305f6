/*
 * Builds the record paths under a store and holds the lookups and removals that several actions
 * share. Each function works through the DocumentStore, and staff removal also goes through the
 * accounts service it is given.
 */
#include "business_records.h"

#include "user_accounts.h"

std::string staff_of(const std::string& store_id)
{
    // Example: store id "s1" gives "stores/s1/staff".
    return stores + "/" + store_id + "/staff";
}

std::string purchases_of(const std::string& store_id)
{
    return stores + "/" + store_id + "/purchases";
}

std::optional<ActionReply> store_owner_refusal(DocumentStore& documents, const std::string& store_id,
                                               const std::string& uid, AdminStore admin_store)
{
    // An empty store id is answered as not found, without a lookup.
    const std::optional<Json> store = store_id.empty() ? std::nullopt : documents.get(stores, store_id);
    if (!store)
        return refused(404, "Store not found");
    if (text_field(*store, "ownerId") != uid)
        return refused(403, "You do not own this store");
    // The checks run in order: existence (404), then ownership (403), then the admin store. The
    // admin-store check runs only for AdminStore::refused and reads the store record's own "role".
    if (admin_store == AdminStore::refused && text_field(*store, "role") == "owner")
        return refused(403, "The admin store cannot be changed");
    return std::nullopt;
}

std::vector<std::string> owned_store_ids(DocumentStore& documents, const std::string& owner_uid)
{
    std::vector<std::string> ids;
    for (const Document& store : documents.where(stores, "ownerId", owner_uid))
        ids.push_back(store.id);
    return ids;
}

std::string account_email(DocumentStore& documents, const std::string& uid)
{
    const std::optional<Json> record = documents.get(merchant_users, uid);
    // Without a merchant user record, the result is "".
    return record ? text_field(*record, "email") : std::string();
}

void remove_staff_member(BackendServices& services, const std::string& store_id, const std::string& staff_uid)
{
    // Removes the staff record first, then the merchant user record, then the sign-in account.
    services.documents.remove(staff_of(store_id), staff_uid);
    services.documents.remove(merchant_users, staff_uid);
    services.accounts.remove(staff_uid);
}

bool is_staff_role(const std::string& role)
{
    // Only these two roles count; "owner" is not a staff role.
    return role == "staff" || role == "manager";
}
