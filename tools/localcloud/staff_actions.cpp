// Staff and manager accounts of a store: creation, editing and deletion by the store's owner.
#include "business_records.h"
#include "clock_text.h"
#include "user_accounts.h"

namespace {

// The store ownership check runs before any field is validated. The account is created before
// either document is written, so a refused account leaves no records. The member is then written
// twice: a merchant_users record keyed by the new uid, and an entry in the store's staff
// collection.
ActionReply create_staff(ActionContext& context)
{
    const Json& body = context.body;
    DocumentStore& documents = context.services.documents;
    const std::string owner = text_field(body, "ownerUid");
    const std::string store_id = text_field(body, "storeId");
    if (auto refusal = store_owner_refusal(documents, store_id, owner, AdminStore::allowed))
        return *refusal;
    const std::string name = text_field(body, "name");
    const std::string email = text_field(body, "email");
    const std::string role = text_field(body, "role");
    if (name.empty() || email.empty())
        return refused(400, "Name and email are required");
    // A password of five characters or fewer is refused before any account exists. The password is
    // read again for the create call below.
    if (text_field(body, "password").size() < 6)
        return refused(400, "Password must be at least 6 characters");
    if (!is_staff_role(role))
        return refused(400, "Invalid role");

    const UserAccounts::Created account = context.services.accounts.create(email, text_field(body, "password"), name);
    // An empty uid marks failure, and the account service's own text, such as "Email already in
    // use", goes back to the caller as the refusal.
    if (account.uid.empty())
        return refused(400, account.error);
    // The timestamp is taken once, so both records carry the same createdAt.
    const Json created_at = timestamp_value(now_ms());
    documents.set(merchant_users, account.uid,
                  {{"uid", account.uid},
                   {"role", role},
                   {"storeId", store_id},
                   {"email", email},
                   {"ownerId", owner},
                   {"deviceLocked", false},
                   {"createdAt", created_at}});
    documents.set(staff_of(store_id), account.uid,
                  {{"uid", account.uid},
                   {"name", name},
                   {"email", email},
                   {"role", role},
                   {"online", true},
                   {"createdAt", created_at}});
    return done({{"message", "Staff created"}, {"uid", account.uid}});
}

// The refusal to send unless the store is the caller's and the staff member is one of its staff.
std::optional<ActionReply> staff_member_refusal(ActionContext& context)
{
    const std::string store_id = text_field(context.body, "storeId");
    const std::string staff_id = text_field(context.body, "staffId");
    if (auto refusal = store_owner_refusal(context.services.documents, store_id, text_field(context.body, "uid"),
                                           AdminStore::allowed))
        return refusal;
    // The staff member must be found under this store's own staff collection. A staffId that
    // exists only under another store is refused with 404, even though the caller owns this one.
    if (staff_id.empty() || !context.services.documents.get(staff_of(store_id), staff_id))
        return refused(404, "Staff not found");
    return std::nullopt;
}

// The role is written to both the store's staff entry and the merchant_users record so the two
// stay in agreement. The name is kept only in the staff entry.
ActionReply edit_staff(ActionContext& context)
{
    if (auto refusal = staff_member_refusal(context))
        return *refusal;
    const std::string name = text_field(context.body, "name");
    const std::string role = text_field(context.body, "role");
    if (name.empty())
        return refused(400, "Name is required");
    if (!is_staff_role(role))
        return refused(400, "Invalid role");
    // The id is read again rather than passed back from staff_member_refusal; by this point it is
    // known to be non-empty and present under the store.
    const std::string staff_id = text_field(context.body, "staffId");
    context.services.documents.update(staff_of(text_field(context.body, "storeId")), staff_id,
                                      {{"name", name}, {"role", role}});
    context.services.documents.update(merchant_users, staff_id, {{"role", role}});
    return done({{"message", "Staff updated"}});
}

// Deletion passes the same ownership and membership check as editing before remove_staff_member is
// called.
ActionReply delete_staff(ActionContext& context)
{
    if (auto refusal = staff_member_refusal(context))
        return *refusal;
    remove_staff_member(context.services, text_field(context.body, "storeId"), text_field(context.body, "staffId"));
    return done({{"message", "Staff deleted"}});
}

} // namespace

void add_staff_actions(ActionTable& table)
{
    table["createStaff"] = {create_staff, FailureKey::error, "ownerUid"};
    table["edit_staff"] = {edit_staff, FailureKey::error, "uid"};
    table["delete_staff"] = {delete_staff, FailureKey::error, "uid"};
    // Editing and deleting a member are scoped by the storeId in the body. Creating a member is
    // scoped by both the owner and the store.
    for (const char* type : {"edit_staff", "delete_staff"})
        table[type].scope = locked_by({{"store", "storeId"}});
    // A new member must not land under a store that the owner's account deletion is removing.
    table["createStaff"].scope = locked_by({{"owner", "ownerUid"}, {"store", "storeId"}});
}
