#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Lets scripted delays end early when the server stops.
class StopSignal {
public:
    void trigger();
    // Waits for the duration; false when the server stopped meanwhile.
    bool wait(std::chrono::milliseconds duration);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
};
