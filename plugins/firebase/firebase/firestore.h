#pragma once

#include "firebase/listener_registration.h"
#include "firebase/query.h"
#include "firebase/result.h"
#include "firebase/snapshot_reducer.h"
#include "firebase/snapshots.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <type_traits>

namespace firebase {

class Auth;
class FirebaseApp;
class LiveListening;
struct HttpRequest;

// Cloud Firestore over its v1 REST API. Every request carries the signed-in user's ID token when
// there is one. Callbacks run on the event loop, and only while their context object (if given)
// lives. Errors keep the service's status as their code.
class Firestore : public QObject {
    Q_OBJECT

public:
    // auth may be null: requests then go without a user.
    Firestore(FirebaseApp* app, Auth* auth, QObject* parent = nullptr);

    void getDocument(const QString& documentPath, QObject* context, Callback<DocumentSnapshot> done);
    void runQuery(const Query& query, QObject* context, Callback<QuerySnapshot> done);
    // The same, with the result decoded and reduced off the UI thread: done is handed only what
    // reduce returns, on the event loop, and only while context lives. reduce must touch nothing
    // but the snapshot (see SnapshotReducer).
    template <typename Reduce, typename T = std::invoke_result_t<const Reduce&, const QuerySnapshot&>>
    void runQuery(const Query& query, QObject* context, Reduce reduce, std::type_identity_t<Callback<T>> done)
    {
        runReducedQuery(
            query, context,
            [reduce = std::move(reduce)](const QuerySnapshot& snapshot) -> std::any { return reduce(snapshot); },
            deliveredAs<T>(std::move(done)));
    }
    // The number of documents the query matches, counted by the service (an aggregation query):
    // no document is downloaded.
    void countDocuments(const Query& query, QObject* context, Callback<qint64> done);
    // Adds a document with a new automatic id; done receives its path. FieldValue::serverTimestamp()
    // in data becomes the time the server writes it.
    void addDocument(const QString& collectionPath, const QVariantMap& data, QObject* context, Callback<QString> done);

    // Snapshot streams over the app's one Listen stream: a first result once the server has sent
    // the whole result, then one whenever the documents' names or fields change, each with its
    // docChanges from the one before; an error ends the
    // stream. Results are read off the UI thread and handed on on the event loop. They stop with
    // their registration.
    std::unique_ptr<ListenerRegistration> listenToDocument(const QString& documentPath,
                                                           std::function<void(Result<DocumentSnapshot>)> onChange);
    std::unique_ptr<ListenerRegistration> listenToQuery(const Query& query,
                                                        std::function<void(Result<QuerySnapshot>)> onChange);
    // The same, with reduce run off the UI thread on every new snapshot: onChange is handed only
    // what it returns, still only when the documents changed. reduce must touch nothing but the
    // snapshot (see SnapshotReducer).
    template <typename Reduce, typename T = std::invoke_result_t<const Reduce&, const QuerySnapshot&>>
    std::unique_ptr<ListenerRegistration> listenToQuery(const Query& query, Reduce reduce,
                                                        std::type_identity_t<std::function<void(Result<T>)>> onChange)
    {
        return listen(
            query, [reduce = std::move(reduce)](const QuerySnapshot& snapshot) -> std::any { return reduce(snapshot); },
            deliveredAs<T>(std::move(onChange)));
    }

private:
    using RawDone = std::function<void(Result<QJsonValue>)>;

    void runReducedQuery(const Query& query, QObject* context, SnapshotReducer reduce, ReducedDelivery done);

    // Raw results, reduced to what a snapshot shows (name and fields): a document object or null
    // when missing; an array of document objects.
    void readDocument(const QString& documentPath, QObject* receiver, RawDone done);
    void readQuery(const Query& query, QObject* receiver, RawDone done);
    // POSTs the query, as structuredQuery or wrapped by wrap, to its parent's URL plus method.
    void postQuery(const Query& query, const QByteArray& method, const std::function<QJsonObject(QJsonObject)>& wrap,
                   QObject* receiver, RawDone done);
    // POSTs body to the documents root's URL plus suffix, with the user's ID token.
    void post(const QByteArray& urlSuffix, const QJsonObject& body, QObject* receiver, RawDone done);
    // With the user's ID token; a token the service refuses is refreshed and the request sent once more.
    void sendWithToken(HttpRequest request, bool refreshed, QObject* receiver, RawDone done);

    std::unique_ptr<ListenerRegistration> listen(const Query& query, SnapshotReducer reduce, ReducedDelivery deliver);
    // Loads the listeners' library with the first listener, off the UI thread; without it, deliver
    // hears why.
    std::unique_ptr<ListenerRegistration> startListener(ReducedDelivery deliver,
                                                        const std::function<int(LiveListening&, ReducedDelivery)>& add);

    FirebaseApp* m_app;
    Auth* m_auth;
    LiveListening* m_live = nullptr;
};

} // namespace firebase
