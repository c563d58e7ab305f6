/*
 * Microseconds since the first call, from one process-wide monotonic timer.
 */
#include "monotonic_clock.h"

#include <QElapsedTimer>

qint64 monotonicMicros()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1000;
}
