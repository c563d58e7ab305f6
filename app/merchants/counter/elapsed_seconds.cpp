/*
 * A one-second timer reads an elapsed clock, so a late tick still shows the true whole seconds;
 * stop() shows 0 again.
 */
#include "elapsed_seconds.h"

ElapsedSeconds::ElapsedSeconds(QObject* parent) : QObject(parent)
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ElapsedSeconds::tick);
}

void ElapsedSeconds::start()
{
    m_clock.start();
    m_tick.start();
}

void ElapsedSeconds::stop()
{
    m_tick.stop();
    m_seconds = 0;
    emit changed();
}

void ElapsedSeconds::tick()
{
    m_seconds = int(m_clock.elapsed() / 1000);
    emit changed();
}
