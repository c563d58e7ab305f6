#pragma once

#include "firebase/document_order.h"
#include "firebase/query.h"
#include "firebase/result.h"
#include "firebase/snapshots.h"

#include <google/firestore/v1/firestore.pb.h>

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace firebase {

// What one listener watches: a query or a single document.
struct WatchTarget {
    // Without target id and resume token, which the watch state adds.
    google::firestore::v1::Target target;
    QList<Query::SortKey> sortKeys;
    // Set for a document listener: its snapshot then holds this one document, existing or not.
    QString documentPath;
};

// What a batch of the stream's responses leads to.
struct WatchEvents {
    std::vector<std::pair<int, QuerySnapshot>> snapshots;
    std::vector<std::pair<int, Error>> errors;
    // To send on the stream (a target listened to again).
    std::vector<google::firestore::v1::ListenRequest> requests;
};

// The client's side of Firestore's watch protocol for every target on one Listen stream: each
// target's documents, its resume token and whether it is current. A target's snapshot is handed
// on at a consistent point (a global NO_CHANGE with a read time) once the target is current, and
// only when its documents' names or fields differ from the snapshot handed on before, with the
// changes from that one. Its cost follows what changed, not the size of the result.
class WatchState {
public:
    explicit WatchState(std::string database);

    // The request to send when a stream is open.
    google::firestore::v1::ListenRequest add(int targetId, WatchTarget target);
    // Null when the target is not known (already ended).
    std::optional<google::firestore::v1::ListenRequest> remove(int targetId);
    // A new stream: every target listened to again from its resume token.
    std::vector<google::firestore::v1::ListenRequest> restart();
    // Another user: what was read for the last one is not resumed.
    void forgetResumeTokens();

    WatchEvents handle(const google::firestore::v1::ListenResponse& response);

private:
    struct Document {
        qint64 updateMicros = 0;
        DocumentSnapshot snapshot;
        // Read from this version of the document, in its target's order.
        OrderKey key;
        // The target's resync in which the stream last sent it.
        unsigned seen = 0;
    };
    // By resource name, as the stream sends it: looked up once per document change.
    using Documents = std::unordered_map<std::string, Document>;
    // A document as the listener was last handed it.
    struct Shown {
        DocumentSnapshot snapshot;
        OrderKey key;
    };
    struct Target {
        WatchTarget spec;
        std::string resumeToken;
        bool current = false;
        // Requests sent whose ADD or REMOVE has not come back: until then its changes are stale.
        int pendingResponses = 0;
        Documents documents;
        // After a RESET or a listen without resume token the stream sends every document again:
        // those it does not send before CURRENT are gone. Documents sent again unchanged keep
        // their decoded snapshot.
        bool resyncing = false;
        unsigned resync = 0;
        // How many documents the stream has sent in this resync: when it sent every one, none is gone.
        std::size_t sentInResync = 0;
        // Names of the documents added, changed or removed since the last snapshot was made.
        std::unordered_set<std::string> touched;
        bool delivered = false;
        // The last snapshot handed on, by name and in its order (pointers into shown, whose
        // elements stay put).
        std::unordered_map<std::string, Shown> shown;
        std::vector<const Shown*> order;
        // The same documents as handed on: a snapshot shares this list, so that handing on one
        // does not copy the whole result.
        QList<DocumentSnapshot> documentsShown;
    };

    static void beginResync(Target& target);
    static void endResync(Target& target);
    [[nodiscard]] google::firestore::v1::ListenRequest addRequest(int targetId, const Target& target) const;
    [[nodiscard]] google::firestore::v1::ListenRequest removeRequest(int targetId) const;
    Target* activeTarget(int targetId);
    void handleTargetChange(const google::firestore::v1::TargetChange& change, WatchEvents& events);
    void handleDocumentChange(const google::firestore::v1::DocumentChange& change);
    void removeDocument(const std::string& name, const google::protobuf::RepeatedField<int32_t>& targetIds);
    static void eraseDocument(Target& target, const std::string& name);
    void handleFilter(const google::firestore::v1::ExistenceFilter& filter, WatchEvents& events);
    void raiseSnapshots(WatchEvents& events);
    // What changed since the last snapshot, applied to shown and order.
    static QList<DocumentChange> showAll(Target& target);
    static QList<DocumentChange> showTouched(Target& target);
    static QuerySnapshot snapshotOf(const Target& target, QList<DocumentChange> changes);

    std::string m_database;
    std::map<int, Target> m_targets;
};

} // namespace firebase
