#pragma once

#include "firebase/snapshots.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace firebase {

// A sum over a live query's documents kept from each snapshot's changes: a changed document's
// old share leaves the sum and its new one enters, so a change costs what changed, not the size
// of the result. Value needs += and -=. Made for a reducer (SnapshotReducer): its copies share one
// running sum, which only the stream's thread touches, and which each call hands back by reference
// (a sum may be large; the caller copies what it needs).
template <typename Value> class DocumentTally {
public:
    using Share = std::function<Value(const DocumentSnapshot&)>;

    explicit DocumentTally(Share share) : m_state(std::make_shared<State>(State{std::move(share), {}, {}})) { }

    const Value& operator()(const QuerySnapshot& snapshot) const
    {
        State& state = *m_state;
        for (const DocumentChange& change : snapshot.docChanges) {
            const QString& path = change.document.path();
            if (const auto held = state.shares.constFind(path); held != state.shares.cend()) {
                state.total -= *held;
                state.shares.erase(held);
            }
            if (change.type == DocumentChange::Type::Removed)
                continue;
            Value share = state.share(change.document);
            state.total += share;
            state.shares.insert(path, std::move(share));
        }
        return state.total;
    }

private:
    struct State {
        Share share;
        QHash<QString, Value> shares;
        Value total;
    };
    std::shared_ptr<State> m_state;
};

} // namespace firebase
