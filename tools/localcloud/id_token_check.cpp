#include "id_token_check.h"

#include "auth_emulator.h"

namespace {

constexpr char bearer_prefix[] = "Bearer ";

} // namespace

IdTokenCheck::IdTokenCheck(std::optional<std::string> auth_emulator) : m_auth_emulator(std::move(auth_emulator)) { }

// Every call asks the emulator, as the backend's check for revoked sessions asks the account store:
// a token stays well formed until it expires, so only the account tells that it was disabled or
// deleted since the token was issued.
IdTokenCheck::Result IdTokenCheck::check(const std::string& authorization)
{
    if (authorization.rfind(bearer_prefix, 0) != 0 || authorization.size() == sizeof bearer_prefix - 1)
        return {Outcome::invalid, std::nullopt};
    const std::string token = authorization.substr(sizeof bearer_prefix - 1);
    if (!m_auth_emulator)
        return {Outcome::valid, std::nullopt};

    const auto reply =
        call_auth_emulator(*m_auth_emulator, "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=local",
                           Json{{"idToken", token}}, false);
    if (!reply)
        return {Outcome::unavailable, std::nullopt};
    const Json users = reply->body.is_object() ? reply->body.value("users", Json::array()) : Json::array();
    if (reply->status != 200 || !users.is_array() || users.empty() || !users[0].is_object())
        return {Outcome::invalid, std::nullopt};
    const Json& user = users[0];
    const std::string uid = text_field(user, "localId");
    const auto disabled = user.find("disabled");
    if (uid.empty() || (disabled != user.end() && disabled->is_boolean() && disabled->get<bool>()))
        return {Outcome::invalid, std::nullopt};
    return {Outcome::valid, uid};
}
