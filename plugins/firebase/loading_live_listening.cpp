/*
 * Hands out ids at once while the real LiveListening is loaded on a worker thread. Adds made
 * before the load finishes wait in m_waiting. When the load ends, each waiting add is either
 * passed on to the loaded instance or told of the load error. m_handedOn maps this object's ids to
 * the loaded instance's ids for remove and isListening.
 */
#include "firebase/loading_live_listening.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace firebase {

LoadingLiveListening::LoadingLiveListening(Load load, QObject* parent) : LiveListening(parent), m_load(std::move(load))
{
}

int LoadingLiveListening::addQuery(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver)
{
    // The query, reducer and delivery are copied into the closure because it may run later, once
    // loading is done; deliver is also kept apart to report a failed load.
    return add([query, reduce, deliver](LiveListening& live) { return live.addQuery(query, reduce, deliver); },
               deliver);
}

int LoadingLiveListening::addDocument(const QString& documentPath, SnapshotReducer reduce, ReducedDelivery deliver)
{
    return add([documentPath, reduce,
                deliver](LiveListening& live) { return live.addDocument(documentPath, reduce, deliver); },
               deliver);
}

int LoadingLiveListening::add(std::function<int(LiveListening&)> add, ReducedDelivery deliver)
{
    const int id = m_nextId++;
    // Once loaded, an add goes straight through and only the mapping of ids is kept.
    if (m_live) {
        m_handedOn.emplace(id, add(*m_live));
        return id;
    }
    m_waiting.emplace(id, Waiting{std::move(add), std::move(deliver)});
    // Only the first waiting add starts a load; later ones just join m_waiting.
    if (!std::exchange(m_loading, true)) {
        auto* watcher = new QFutureWatcher<Result<MakeLiveListening>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            loaded(watcher->result());
        });
        // m_load runs on a thread-pool thread, while finished is handled on this object's thread,
        // so loaded touches m_waiting only there.
        watcher->setFuture(QtConcurrent::run(m_load));
    }
    return id;
}

void LoadingLiveListening::loaded(const Result<MakeLiveListening>& make)
{
    m_loading = false;
    // On success the loaded instance gets this object as its parent. On failure m_live stays null
    // and every waiting listener hears make's error.
    if (make.ok())
        m_live = make.value()(this);
    // A listener may add or remove listeners while it hears of the failure.
    std::vector<int> ids;
    for (const auto& [id, waiting] : m_waiting)
        ids.push_back(id);
    for (const int id : ids) {
        const auto found = m_waiting.find(id);
        if (found == m_waiting.end())
            continue;
        Waiting waiting = std::move(found->second);
        m_waiting.erase(found);
        if (m_live)
            m_handedOn.emplace(id, waiting.add(*m_live));
        else
            waiting.deliver(make.error());
    }
}

void LoadingLiveListening::remove(int id)
{
    // A waiting id is dropped before it is ever passed on.
    if (m_waiting.erase(id))
        return;
    const auto found = m_handedOn.find(id);
    if (found == m_handedOn.end())
        return;
    if (m_live)
        m_live->remove(found->second);
    m_handedOn.erase(found);
}

bool LoadingLiveListening::isListening(int id) const
{
    if (m_waiting.count(id))
        return true;
    const auto found = m_handedOn.find(id);
    // A handed-on id counts as listening only while the loaded instance still listens to its own
    // id.
    return found != m_handedOn.end() && m_live && m_live->isListening(found->second);
}

} // namespace firebase
