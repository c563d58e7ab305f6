/*
 * Holds codes first in first out and starts them through start() while fewer than the limit run.
 * Each start gets a finished() tagged with the current generation, so reset() voids every older
 * one.
 */
#include "item_scan_queue.h"

ItemScanQueue::ItemScanQueue(int limit, Start start, std::function<bool()> accepting, std::function<void()> afterFinish)
    : m_limit(limit)
    , m_start(std::move(start))
    , m_accepting(std::move(accepting))
    , m_afterFinish(std::move(afterFinish))
{
}

void ItemScanQueue::enqueue(const QString& code)
{
    m_codes.append(code);
}

void ItemScanQueue::pump()
{
    while (m_running < m_limit && !m_codes.isEmpty() && m_accepting()) {
        const QString code = m_codes.takeFirst();
        ++m_running;
        const quint64 generation = m_generation;
        m_start(code, [this, generation] {
            if (generation != m_generation)
                return;
            --m_running;
            m_afterFinish();
        });
    }
}

void ItemScanQueue::reset()
{
    m_codes.clear();
    m_running = 0;
    ++m_generation;
}
