#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Item codes waiting for their request, first in first out, with at most `limit` requests
// running at once. A request counts as running until it calls its finished().
class ItemScanQueue {
public:
    using Finished = std::function<void()>;
    using Start = std::function<void(const QString& code, Finished finished)>;

    // accepting: whether requests may start now; afterFinish runs when a request has finished
    // and the count has gone down.
    ItemScanQueue(int limit, Start start, std::function<bool()> accepting, std::function<void()> afterFinish);

    void enqueue(const QString& code);
    // Starts queued codes, in order, while fewer than the limit run and accepting() holds.
    void pump();
    // Forgets the queued codes; requests still running no longer count or call back.
    void reset();

    [[nodiscard]] bool isEmpty() const
    {
        return m_codes.isEmpty();
    }
    [[nodiscard]] int running() const
    {
        return m_running;
    }

private:
    int m_limit;
    Start m_start;
    std::function<bool()> m_accepting;
    std::function<void()> m_afterFinish;
    QStringList m_codes;
    int m_running = 0;
    quint64 m_generation = 0;
};
