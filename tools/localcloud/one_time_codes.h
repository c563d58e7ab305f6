#pragma once

#include "json_fields.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The six-digit confirmation codes of the deletion actions. The real service mails them; here they go to an
// outbox that tests read through the control path.
class OneTimeCodes {
public:
    // A new code for the purpose and subject (e.g. "delete_store" and a store id), replacing an earlier one.
    std::string issue(const std::string& purpose, const std::string& subject, const std::string& recipient);
    // True once for the code last issued for that purpose and subject, within five minutes of its issue
    // and before too many wrong tries have killed it.
    bool consume(const std::string& purpose, const std::string& subject, const std::string& code);
    Json outbox() const;
    void clear();

private:
    struct LiveCode {
        std::string code;
        std::int64_t issued_ms = 0;
        int wrong_tries = 0;
    };

    mutable std::mutex m_mutex;
    std::map<std::string, LiveCode> m_live_codes;
    std::vector<Json> m_outbox;
};
