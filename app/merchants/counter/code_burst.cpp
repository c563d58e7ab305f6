/*
 * The first change after a reset only records its time; a burst needs a second change to arrive
 * within the gap.
 */
#include "code_burst.h"

bool CodeBurst::changed(bool fieldEmpty, qint64 nowMicros)
{
    if (fieldEmpty) {
        forget();
        return false;
    }
    if (m_lastChangeMicros)
        m_burst = nowMicros - *m_lastChangeMicros <= kBurstGapMicros;
    m_lastChangeMicros = nowMicros;
    return m_burst;
}

void CodeBurst::forget()
{
    m_lastChangeMicros.reset();
    m_burst = false;
}
