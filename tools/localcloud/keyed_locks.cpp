#include "keyed_locks.h"

#include <algorithm>

// Takes every name at once, so two holders of overlapping names can never wait for each other.
KeyedLocks::Hold::Hold(KeyedLocks &locks, std::vector<std::string> keys) : locks_(locks), keys_(std::move(keys))
{
    std::unique_lock lock(locks_.mutex_);
    locks_.released_.wait(lock, [this] {
        return std::none_of(keys_.begin(), keys_.end(), [this](const std::string &key) { return locks_.held_.contains(key); });
    });
    locks_.held_.insert(keys_.begin(), keys_.end());
}

KeyedLocks::Hold::~Hold()
{
    {
        std::lock_guard lock(locks_.mutex_);
        for (const std::string &key : keys_)
            locks_.held_.erase(key);
    }
    locks_.released_.notify_all();
}
