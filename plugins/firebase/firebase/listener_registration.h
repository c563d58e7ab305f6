#pragma once

#include <QPointer>

namespace firebase {

class LiveQueries;

// A listener on the app's Listen stream. cancel() or destruction ends it: nothing is delivered
// after that.
class ListenerRegistration {
public:
    ListenerRegistration(LiveQueries* live, int id);
    ~ListenerRegistration();
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;

    void cancel();
    // False once cancelled or ended by an error.
    bool isActive() const;

private:
    QPointer<LiveQueries> m_live;
    int m_id;
};

} // namespace firebase
