#pragma once

#include <optional>
#include <string>

// Checks the ID tokens that callers send as "Bearer" credentials against the Auth emulator, which validates
// its own tokens and knows whether their account is still enabled. Without an emulator every non-empty token passes and
// no caller uid is known.
class IdTokenCheck {
public:
    enum class Outcome { valid, invalid, unavailable };
    struct Result {
        Outcome outcome = Outcome::invalid;
        std::optional<std::string> uid; // the caller, when the emulator named it
    };

    explicit IdTokenCheck(std::optional<std::string> auth_emulator);

    // The value of an Authorization header.
    Result check(const std::string& authorization);

private:
    std::optional<std::string> m_auth_emulator;
};
