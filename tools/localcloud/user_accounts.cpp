#include "user_accounts.h"

#include "auth_emulator.h"
#include "document_store.h"

UserAccounts::UserAccounts(std::optional<std::string> auth_emulator, std::string project)
    : auth_emulator_(std::move(auth_emulator)), project_(std::move(project))
{
}

UserAccounts::Created UserAccounts::create(const std::string &email, const std::string &password,
                                           const std::string &display_name, const std::string &uid)
{
    if (!auth_emulator_) {
        std::lock_guard lock(mutex_);
        for (const auto &[known_uid, known_email] : local_accounts_) {
            if (known_email == email)
                return {{}, "Email already in use"};
        }
        if (local_accounts_.contains(uid))
            return {{}, "Account id already in use"};
        const std::string new_uid = uid.empty() ? new_document_id() : uid;
        local_accounts_[new_uid] = email;
        return {new_uid, {}};
    }
    Json request {{"email", email}, {"password", password}, {"displayName", display_name}};
    if (!uid.empty())
        request["localId"] = uid;
    const auto reply = call_auth_emulator(*auth_emulator_, "/identitytoolkit.googleapis.com/v1/projects/" + project_ + "/accounts",
                                          request, true);
    if (!reply)
        return {{}, "Authentication service unavailable"};
    if (reply->status != 200) {
        const std::string code = reply->body.is_object() ? text_field(reply->body.value("error", Json::object()), "message")
                                                         : std::string();
        if (code.rfind("EMAIL_EXISTS", 0) == 0)
            return {{}, "Email already in use"};
        return {{}, code.rfind("DUPLICATE_LOCAL_ID", 0) == 0 ? "Account id already in use" : "Could not create the account"};
    }
    return {text_field(reply->body, "localId"), {}};
}

void UserAccounts::remove(const std::string &uid)
{
    if (auth_emulator_) {
        call_auth_emulator(*auth_emulator_, "/identitytoolkit.googleapis.com/v1/projects/" + project_ + "/accounts:delete",
                           Json {{"localId", uid}}, true);
        return;
    }
    std::lock_guard lock(mutex_);
    local_accounts_.erase(uid);
}

bool UserAccounts::remove_all()
{
    clear_local();
    return !auth_emulator_ || remove_all_auth_emulator_accounts(*auth_emulator_, project_);
}

void UserAccounts::clear_local()
{
    std::lock_guard lock(mutex_);
    local_accounts_.clear();
}
