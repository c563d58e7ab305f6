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
        Hold(KeyedLocks &locks, std::vector<std::string> keys);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        KeyedLocks &locks_;
        std::vector<std::string> keys_;
    };

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> held_;
};
