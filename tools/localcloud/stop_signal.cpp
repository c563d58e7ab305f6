/*
 * A mutex-guarded flag and a condition variable: trigger wakes every waiter, so pending waits end
 * early.
 */
#include "stop_signal.h"

void StopSignal::trigger()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool StopSignal::wait(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, duration, [this] { return m_stopped; });
}
