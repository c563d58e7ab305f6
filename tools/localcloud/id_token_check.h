#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Checks the ID tokens that callers send as "Bearer" credentials against the Auth emulator, which validates
// its own tokens. Without an emulator every non-empty token passes and no caller uid is known.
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
    using Clock = std::chrono::steady_clock;
    struct Known {
        std::string uid;
        Clock::time_point until;
    };

    std::optional<std::string> m_auth_emulator;
    std::mutex m_mutex;
    std::map<std::string, Known> m_known_tokens;
};
