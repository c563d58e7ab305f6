#include "id_token_check.h"

#include "auth_emulator.h"

namespace {

constexpr auto known_token_lifetime = std::chrono::seconds(30);
constexpr char bearer_prefix[] = "Bearer ";

} // namespace

IdTokenCheck::IdTokenCheck(std::optional<std::string> auth_emulator) : m_auth_emulator(std::move(auth_emulator)) { }

IdTokenCheck::Result IdTokenCheck::check(const std::string& authorization)
{
    if (authorization.rfind(bearer_prefix, 0) != 0 || authorization.size() == sizeof bearer_prefix - 1)
        return {Outcome::invalid, std::nullopt};
    const std::string token = authorization.substr(sizeof bearer_prefix - 1);
    if (!m_auth_emulator)
        return {Outcome::valid, std::nullopt};

    {
        std::lock_guard lock(m_mutex);
        const auto known = m_known_tokens.find(token);
        if (known != m_known_tokens.end() && known->second.until > Clock::now())
            return {Outcome::valid, known->second.uid};
    }

    const auto reply =
        call_auth_emulator(*m_auth_emulator, "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=local",
                           Json{{"idToken", token}}, false);
    if (!reply)
        return {Outcome::unavailable, std::nullopt};
    const Json users = reply->body.is_object() ? reply->body.value("users", Json::array()) : Json::array();
    if (reply->status != 200 || !users.is_array() || users.empty())
        return {Outcome::invalid, std::nullopt};
    const std::string uid = text_field(users[0], "localId");
    if (uid.empty())
        return {Outcome::invalid, std::nullopt};

    std::lock_guard lock(m_mutex);
    std::erase_if(m_known_tokens, [](const auto& entry) { return entry.second.until <= Clock::now(); });
    m_known_tokens[token] = {uid, Clock::now() + known_token_lifetime};
    return {Outcome::valid, uid};
}
