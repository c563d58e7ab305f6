#include "user_accounts.h"

#include "auth_emulator.h"
#include "document_store.h"

UserAccounts::UserAccounts(std::optional<std::string> auth_emulator, std::string project)
    : auth_emulator_(std::move(auth_emulator)), project_(std::move(project))
{
}

UserAccounts::Created UserAccounts::create(const std::string &email, const std::string &password,
                                           const std::string &display_name)
{
    if (!auth_emulator_) {
        std::lock_guard lock(mutex_);
        for (const auto &[uid, known_email] : local_accounts_) {
            if (known_email == email)
                return {{}, "Email already in use"};
        }
        const std::string uid = new_document_id();
        local_accounts_[uid] = email;
        return {uid, {}};
    }
    const auto reply = call_auth_emulator(*auth_emulator_, "/identitytoolkit.googleapis.com/v1/projects/" + project_ + "/accounts",
                                          Json {{"email", email}, {"password", password}, {"displayName", display_name}},
                                          true);
    if (!reply)
        return {{}, "Authentication service unavailable"};
    if (reply->status != 200) {
        const std::string code = reply->body.is_object() ? text_field(reply->body.value("error", Json::object()), "message")
                                                         : std::string();
        return {{}, code.rfind("EMAIL_EXISTS", 0) == 0 ? "Email already in use" : "Could not create the account"};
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

void UserAccounts::clear_local()
{
    std::lock_guard lock(mutex_);
    local_accounts_.clear();
}
