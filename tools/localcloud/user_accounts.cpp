/*
 * Creates and removes sign-in accounts through the Auth emulator's REST endpoints when one is
 * configured. Otherwise accounts live in a mutex-guarded uid-to-email map. Both modes return the
 * same messages for a duplicate email or a duplicate uid, so callers see identical refusals.
 * remove_all clears the local map first and then, when an emulator is configured, its accounts as
 * well.
 */
#include "user_accounts.h"

#include "auth_emulator.h"
#include "document_store.h"

UserAccounts::UserAccounts(std::optional<std::string> auth_emulator, std::string project)
    : m_auth_emulator(std::move(auth_emulator)), m_project(std::move(project))
{
}

UserAccounts::Created UserAccounts::create(const std::string& email, const std::string& password,
                                           const std::string& display_name, const std::string& uid)
{
    if (!m_auth_emulator) {
        std::lock_guard lock(m_mutex);
        // Local duplicates are found by an exact, case-sensitive comparison of the email against
        // every stored account.
        for (const auto& [known_uid, known_email] : m_local_accounts) {
            if (known_email == email)
                return {{}, "Email already in use"};
        }
        if (m_local_accounts.contains(uid))
            return {{}, "Account id already in use"};
        const std::string new_uid = uid.empty() ? new_document_id() : uid;
        m_local_accounts[new_uid] = email;
        return {new_uid, {}};
    }
    Json request{{"email", email}, {"password", password}, {"displayName", display_name}};
    if (!uid.empty())
        request["localId"] = uid;
    const auto reply = call_auth_emulator(
        *m_auth_emulator, "/identitytoolkit.googleapis.com/v1/projects/" + m_project + "/accounts", request, true);
    if (!reply)
        return {{}, "Authentication service unavailable"};
    if (reply->status != 200) {
        const std::string code =
            reply->body.is_object() ? text_field(reply->body.value("error", Json::object()), "message") : std::string();
        // Prefix matching is used because the emulator's error message may carry detail after the
        // code, as in "EMAIL_EXISTS : ...".
        if (code.rfind("EMAIL_EXISTS", 0) == 0)
            return {{}, "Email already in use"};
        return {{},
                code.rfind("DUPLICATE_LOCAL_ID", 0) == 0 ? "Account id already in use"
                                                         : "Could not create the account"};
    }
    return {text_field(reply->body, "localId"), {}};
}

void UserAccounts::remove(const std::string& uid)
{
    if (m_auth_emulator) {
        // The emulator's reply is not checked, and the local map is left untouched in emulator
        // mode.
        call_auth_emulator(*m_auth_emulator,
                           "/identitytoolkit.googleapis.com/v1/projects/" + m_project + "/accounts:delete",
                           Json{{"localId", uid}}, true);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_local_accounts.erase(uid);
}

bool UserAccounts::remove_all()
{
    clear_local();
    // The local map is cleared even when the emulator call fails. Without an emulator, the result
    // is always true.
    return !m_auth_emulator || remove_all_auth_emulator_accounts(*m_auth_emulator, m_project);
}

void UserAccounts::clear_local()
{
    std::lock_guard lock(m_mutex);
    m_local_accounts.clear();
}
