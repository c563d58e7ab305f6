#include "id_token_check.h"

#include "auth_emulator.h"

namespace {

constexpr auto known_token_lifetime = std::chrono::seconds(30);
constexpr char bearer_prefix[] = "Bearer ";

} // namespace

IdTokenCheck::IdTokenCheck(std::optional<std::string> auth_emulator) : auth_emulator_(std::move(auth_emulator)) {}

IdTokenCheck::Result IdTokenCheck::check(const std::string &authorization)
{
    if (authorization.rfind(bearer_prefix, 0) != 0 || authorization.size() == sizeof bearer_prefix - 1)
        return {Outcome::invalid, std::nullopt};
    const std::string token = authorization.substr(sizeof bearer_prefix - 1);
    if (!auth_emulator_)
        return {Outcome::valid, std::nullopt};

    {
        std::lock_guard lock(mutex_);
        const auto known = known_tokens_.find(token);
        if (known != known_tokens_.end() && known->second.until > Clock::now())
            return {Outcome::valid, known->second.uid};
    }

    const auto reply = call_auth_emulator(*auth_emulator_, "/identitytoolkit.googleapis.com/v1/accounts:lookup?key=local",
                                          Json {{"idToken", token}}, false);
    if (!reply)
        return {Outcome::unavailable, std::nullopt};
    const Json users = reply->body.is_object() ? reply->body.value("users", Json::array()) : Json::array();
    if (reply->status != 200 || !users.is_array() || users.empty())
        return {Outcome::invalid, std::nullopt};
    const std::string uid = text_field(users[0], "localId");
    if (uid.empty())
        return {Outcome::invalid, std::nullopt};

    std::lock_guard lock(mutex_);
    std::erase_if(known_tokens_, [](const auto &entry) { return entry.second.until <= Clock::now(); });
    known_tokens_[token] = {uid, Clock::now() + known_token_lifetime};
    return {Outcome::valid, uid};
}
