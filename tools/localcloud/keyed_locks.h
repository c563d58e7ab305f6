#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Locks named by text ("owner:<uid>", "store:<id>"): actions that read and then write the same records take
// the same names and run one after the other; all others run side by side.
class KeyedLocks {
public:
    class Hold {
    public:
        Hold(KeyedLocks& locks, std::vector<std::string> keys);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        KeyedLocks& m_locks;
        std::vector<std::string> m_keys;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_held;
};
