#pragma once

#include <functional>

// Runs the event loop until done() holds, or false after timeoutMs. Unlike QTest::qWaitFor, which
// sleeps 10 ms between rounds, it wakes at once for every event, as the application's own loop does.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);
