#pragma once

#include <QPointer>

namespace firebase {

class LiveListening;

// A listener on the app's Listen stream. cancel() or destruction ends it: nothing is delivered
// after that.
class ListenerRegistration {
public:
    // live null: a listener that never started.
    ListenerRegistration(LiveListening* live, int id);
    ~ListenerRegistration();
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;

    void cancel();
    // False once cancelled or ended by an error.
    [[nodiscard]] bool isActive() const;

private:
    QPointer<LiveListening> m_live;
    int m_id;
};

} // namespace firebase
