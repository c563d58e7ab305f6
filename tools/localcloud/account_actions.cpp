// Sign-in device check, owner registration, device unlock, push requests and account deletion.
#include "business_records.h"
#include "clock_text.h"
#include "one_time_codes.h"
#include "user_accounts.h"
#include "utf8_text.h"

namespace {

constexpr std::size_t push_title_limit = 30;
constexpr std::size_t push_body_limit = 85;

constexpr char locked_message[] = "This account is locked to another device. Ask your manager to unlock it.";

// Staff and managers are bound to the device they first sign in on. A sign-in from another device locks the
// account until the owner or a manager unlocks it; owners may sign in anywhere.
ActionReply device_check(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    const std::string device_id = text_field(context.body, "deviceId");
    if (uid.empty() || device_id.empty())
        return refused(400, "Missing device information");

    DocumentStore& documents = context.services.documents;
    const std::optional<Json> record = documents.get(merchant_users, uid);
    // The sign-in has read the merchant record before it asks; without one there is nothing to bind.
    if (!record)
        return done({{"message", "Device authorized"}});

    if (text_field(*record, "role") != "owner") {
        if (is_true(*record, "deviceLocked"))
            return refused(403, locked_message);
        const std::string bound_device = text_field(*record, "deviceId");
        if (!bound_device.empty() && bound_device != device_id) {
            documents.update(merchant_users, uid, {{"deviceLocked", true}});
            return refused(403, locked_message);
        }
    }

    documents.update(merchant_users, uid,
                     {{"deviceId", device_id},
                      {"name", text_field(context.body, "deviceName")},
                      {"platform", text_field(context.body, "platform")},
                      {"deviceLocked", false},
                      {"lastLoginAt", timestamp_value(now_ms())}});
    return done({{"message", "Device authorized"}});
}

// The application is reviewed outside the system; the account exists from now on, the merchant record once
// the application is approved.
ActionReply merchant_register(ActionContext& context)
{
    const Json& body = context.body;
    const std::string email = text_field(body, "email");
    const std::string password = text_field(body, "password");
    if (text_field(body, "storeName").empty() || email.empty())
        return refused(400, "Store name and email are required");
    if (password.size() < 6)
        return refused(400, "Password must be at least 6 characters");

    const UserAccounts::Created account =
        context.services.accounts.create(email, password, text_field(body, "contactPerson"));
    if (account.uid.empty())
        return refused(400, account.error);
    context.services.documents.set("merchant_applications", account.uid,
                                   {{"uid", account.uid},
                                    {"storeName", text_field(body, "storeName")},
                                    {"email", email},
                                    {"phone", text_field(body, "phone")},
                                    {"contactPerson", text_field(body, "contactPerson")},
                                    {"businessDocument", text_field(body, "businessDocument")},
                                    {"status", "pending"},
                                    {"createdAt", timestamp_value(now_ms())}});
    return done({{"message", "Application submitted for review"}});
}

// The store's owner, or a manager of that store, may unlock a staff member's account.
ActionReply unlock_device(ActionContext& context)
{
    DocumentStore& documents = context.services.documents;
    const std::string requester = text_field(context.body, "requesterUid");
    const std::string uid = text_field(context.body, "uid");
    const std::string store_id = text_field(context.body, "storeId");

    const std::optional<Json> store = store_id.empty() ? std::nullopt : documents.get(stores, store_id);
    if (!store)
        return refused(404, "Store not found");
    const std::optional<Json> requester_record = documents.get(merchant_users, requester);
    const bool store_manager = requester_record && text_field(*requester_record, "role") == "manager" &&
                               text_field(*requester_record, "storeId") == store_id;
    if (text_field(*store, "ownerId") != requester && !store_manager)
        return refused(403, "You may not unlock devices of this store");

    const std::optional<Json> record = documents.get(merchant_users, uid);
    if (!record || text_field(*record, "storeId") != store_id)
        return refused(404, "Staff account not found");
    // The binding goes too: the next device the account signs in on becomes its device.
    documents.update(merchant_users, uid, {{"deviceLocked", false}}, {"deviceId", "name", "platform"});
    return done({{"message", "Device unlocked"}});
}

ActionReply send_push(ActionContext& context)
{
    const std::string title = text_field(context.body, "title");
    const std::string message = text_field(context.body, "body");
    if (title.empty() || message.empty())
        return refused(400, "Title and message are required");
    // The limits are the sheet's, in characters: "₦" or "–" is one character but three bytes.
    if (utf8_length(title).value_or(SIZE_MAX) > push_title_limit ||
        utf8_length(message).value_or(SIZE_MAX) > push_body_limit)
        return refused(400, "Title or message is too long");
    context.services.documents.add("push_requests", {{"ownerId", context.caller_uid.value_or("")},
                                                     {"title", title},
                                                     {"body", message},
                                                     {"status", "pending"},
                                                     {"createdAt", timestamp_value(now_ms())}});
    return done({{"message", "Notification submitted for review"}});
}

ActionReply request_delete_account(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    context.services.codes.issue("delete_account", uid, account_email(context.services.documents, uid));
    return done({{"message", "A confirmation code has been sent to your email"}});
}

// Removes the owner's stores with their staff, the owner's products, merchant record and account.
ActionReply delete_account(ActionContext& context)
{
    const std::string uid = text_field(context.body, "uid");
    if (!context.services.codes.consume("delete_account", uid, text_field(context.body, "token")))
        return refused(400, "Invalid or expired code");

    DocumentStore& documents = context.services.documents;
    for (const std::string& store_id : owned_store_ids(documents, uid)) {
        for (const Document& staff : documents.list(staff_of(store_id)))
            remove_staff_member(context.services, store_id, staff.id);
        documents.remove(stores, store_id);
    }
    for (const Document& product : documents.where(products, "ownerId", uid))
        documents.remove(products, product.id);
    documents.remove(merchant_users, uid);
    context.services.accounts.remove(uid);
    return done({{"message", "Account deleted"}});
}

} // namespace

void add_account_actions(ActionTable& table)
{
    table["device_check"] = {device_check, FailureKey::message, "uid"};
    table["merchant_register"] = {merchant_register, FailureKey::error, "", false};
    table["unlock_device"] = {unlock_device, FailureKey::error, "requesterUid"};
    table["send_push"] = {send_push, FailureKey::error, ""};
    table["request_delete_account"] = {request_delete_account, FailureKey::error, "uid"};
    table["delete_account"] = {delete_account, FailureKey::error, "uid"};
    table["device_check"].scope = locked_by({{"user", "uid"}});
    table["unlock_device"].scope = locked_by({{"user", "uid"}});
    table["delete_account"].scope = locked_by({{"owner", "uid"}});
}
