#pragma once

#include "firebase/live_listening.h"

#include <functional>
#include <map>

namespace firebase {

// The app's listeners while the live library loads: the load runs on a worker, so that the UI
// thread never waits for gRPC. Listeners asked for meanwhile wait, and go to the loaded listeners
// in the order they were asked for; a failed load ends each waiting listener with its error, and
// the next listener tries again.
class LoadingLiveListening : public LiveListening {
public:
    // Runs on a worker thread.
    using Load = std::function<Result<MakeLiveListening>()>;

    explicit LoadingLiveListening(Load load, QObject* parent = nullptr);

    int addQuery(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver) override;
    int addDocument(const QString& documentPath, SnapshotReducer reduce, ReducedDelivery deliver) override;
    void remove(int id) override;
    [[nodiscard]] bool isListening(int id) const override;

private:
    struct Waiting {
        std::function<int(LiveListening&)> add;
        ReducedDelivery deliver;
    };

    int add(std::function<int(LiveListening&)> add, ReducedDelivery deliver);
    void loaded(const Result<MakeLiveListening>& make);

    const Load m_load;
    LiveListening* m_live = nullptr;
    bool m_loading = false;
    // By id, so in the order asked for.
    std::map<int, Waiting> m_waiting;
    // Our id -> the loaded listeners' id.
    std::map<int, int> m_handedOn;
    int m_nextId = 1;
};

} // namespace firebase
