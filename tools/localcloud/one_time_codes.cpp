/*
 * Issues and checks six-digit codes keyed by purpose and subject, each kept with its issue time
 * and its count of wrong tries. issue replaces any live code for the key and logs a copy to the
 * outbox. consume removes the code when it succeeds, when the code has expired, or on the fifth
 * wrong try.
 */
#include "one_time_codes.h"

#include "clock_text.h"

#include <random>

namespace {

// What the dialogs announce.
constexpr std::int64_t code_lifetime_ms = 5 * 60 * 1000;
// Six digits are a million guesses; a few tries are enough for a typing slip.
constexpr int allowed_wrong_tries = 5;

std::string six_digits()
{
    // Each thread has its own generator, seeded once, so concurrent calls share no generator
    // state.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code(6, '0');
    for (char& c : code)
        c = static_cast<char>('0' + digit(generator));
    return code;
}

} // namespace

std::string OneTimeCodes::issue(const std::string& purpose, const std::string& subject, const std::string& recipient)
{
    std::string code = six_digits();
    const std::int64_t now = now_ms();
    std::lock_guard lock(m_mutex);
    // The newline joins purpose and subject into one key; a reissue resets both the clock and the
    // try count.
    m_live_codes[purpose + '\n' + subject] = {code, now, 0};
    m_outbox.push_back({{"purpose", purpose}, {"subject", subject}, {"to", recipient}, {"code", code}, {"time", now}});
    return code;
}

bool OneTimeCodes::consume(const std::string& purpose, const std::string& subject, const std::string& code)
{
    std::lock_guard lock(m_mutex);
    const auto live = m_live_codes.find(purpose + '\n' + subject);
    if (live == m_live_codes.end())
        return false;
    if (now_ms() - live->second.issued_ms > code_lifetime_ms) {
        m_live_codes.erase(live);
        return false;
    }
    // An empty code is refused without comparing. Example: after four wrong tries the fifth raises
    // wrong_tries to 5 and erases the code, so even the right code fails after that.
    if (code.empty() || live->second.code != code) {
        if (++live->second.wrong_tries >= allowed_wrong_tries)
            m_live_codes.erase(live);
        return false;
    }
    m_live_codes.erase(live);
    return true;
}

Json OneTimeCodes::outbox() const
{
    std::lock_guard lock(m_mutex);
    return Json(m_outbox);
}

void OneTimeCodes::clear()
{
    std::lock_guard lock(m_mutex);
    m_live_codes.clear();
    m_outbox.clear();
}
