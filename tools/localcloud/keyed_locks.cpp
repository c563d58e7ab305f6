#include "keyed_locks.h"

#include <algorithm>

// Takes every name at once, so two holders of overlapping names can never wait for each other.
KeyedLocks::Hold::Hold(KeyedLocks& locks, std::vector<std::string> keys) : m_locks(locks), m_keys(std::move(keys))
{
    std::unique_lock lock(m_locks.m_mutex);
    m_locks.m_released.wait(lock, [this] {
        return std::none_of(m_keys.begin(), m_keys.end(),
                            [this](const std::string& key) { return m_locks.m_held.contains(key); });
    });
    m_locks.m_held.insert(m_keys.begin(), m_keys.end());
}

KeyedLocks::Hold::~Hold()
{
    {
        std::lock_guard lock(m_locks.m_mutex);
        for (const std::string& key : m_keys)
            m_locks.m_held.erase(key);
    }
    m_locks.m_released.notify_all();
}
