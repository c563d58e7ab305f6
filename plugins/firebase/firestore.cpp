/*
 * Runs Cloud Firestore's REST calls: document and query reads, reduced queries, counts and
 * document creation. Each call builds a JSON body and goes through post, which builds the
 * project's URL, and then sendWithToken, which attaches the signed-in user's ID token and retries
 * once with a fresh token on a 401. Replies and early failures both reach callers on the event
 * loop, early failures through failLater. Listeners take a separate path: the first one creates a
 * LoadingLiveListening, which loads the gRPC library on a worker.
 */
#include "firebase/firestore.h"

#include "firebase/auth.h"
#include "firebase/auto_id.h"
#include "firebase/callback_guard.h"
#include "firebase/firebase_app.h"
#include "firebase/firestore_paths.h"
#include "firebase/firestore_reads.h"
#include "firebase/firestore_reply.h"
#include "firebase/firestore_values.h"
#include "firebase/firestore_write.h"
#include "firebase/http_client.h"
#include "firebase/live_listening.h"
#include "firebase/loading_live_listening.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace firebase {

namespace {

// Reports an error on the event loop, as the network replies are, while receiver lives.
void failLater(QObject* receiver, std::function<void(Result<QJsonValue>)> done, Error error)
{
    // Queued, so done never runs inside the call that asked for it, just as network replies never
    // do. If receiver is deleted before the event is processed, done does not run.
    QMetaObject::invokeMethod(
        receiver, [done = std::move(done), error = std::move(error)] { done(error); }, Qt::QueuedConnection);
}

} // namespace

Firestore::Firestore(FirebaseApp* app, Auth* auth, QObject* parent) : QObject(parent), m_app(app), m_auth(auth) { }

void Firestore::getDocument(const QString& documentPath, QObject* context, Callback<DocumentSnapshot> done)
{
    // documentPath is captured by value because the caller's string may no longer exist when the
    // reply arrives.
    readDocument(documentPath, this, [documentPath, done = guarded(context, std::move(done))](Result<QJsonValue> raw) {
        done(documentSnapshotOf(raw, documentPath));
    });
}

void Firestore::runQuery(const Query& query, QObject* context, Callback<QuerySnapshot> done)
{
    readQuery(query, this,
              [done = guarded(context, std::move(done))](Result<QJsonValue> raw) { done(querySnapshotOf(raw)); });
}

void Firestore::runReducedQuery(const Query& query, QObject* context, SnapshotReducer reduce, ReducedDelivery done)
{
    // Without a context, the watcher belongs to this Firestore.
    QObject* receiver = context ? context : this;
    // Runs on the event loop when the raw reply arrives. Parsing and reducing may take long, so
    // they go to Qt's thread pool, and the watcher brings the result back to receiver's thread.
    const RawDone reduceElsewhere = [receiver, reduce = std::move(reduce),
                                     done = std::move(done)](Result<QJsonValue> raw) {
        // The watcher belongs to the receiver: a result that comes after it has gone is dropped.
        auto* watcher = new QFutureWatcher<Result<std::any>>(receiver);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done] {
            done(watcher->result());
            watcher->deleteLater();
        });
        // The read's error is passed on without calling the reducer. The reducer runs on a pool
        // thread, so it may touch only the snapshot.
        watcher->setFuture(QtConcurrent::run([raw = std::move(raw), reduce]() -> Result<std::any> {
            const Result<QuerySnapshot> snapshot = querySnapshotOf(raw);
            if (!snapshot.ok())
                return snapshot.error();
            return reduce(snapshot.value());
        }));
    };
    // The read's answer goes to reduceElsewhere through guarded(context, ...). done itself is
    // called only from the watcher.
    readQuery(query, this, guarded(context, reduceElsewhere));
}

void Firestore::addDocument(const QString& collectionPath, const QVariantMap& data, QObject* context,
                            Callback<QString> done)
{
    // done is wrapped once here, so the early failures and the commit's reply both pass through
    // the same guard.
    done = guarded(context, std::move(done));
    // Early failures use failLater so that they too arrive on the event loop. The raw value given
    // there is always an error, so raw.error() always has something to read.
    const auto fail = [this, done](Error error) {
        failLater(
            this, [done](Result<QJsonValue> raw) { done(raw.error()); }, std::move(error));
    };
    const auto options = m_app->options();
    if (!options.ok())
        return fail(options.error());
    // Checked before an id is drawn, so an invalid path fails without sending any write.
    if (!collectionSegments(collectionPath))
        return fail(invalidArgument(QStringLiteral("\"%1\" is not a collection path.").arg(collectionPath)));

    // The id is made on this side, so the new document's path is known before the commit. That
    // path, e.g. "stores/S/purchases/<id>", is what done receives.
    const QString documentPath = collectionPath + u'/' + newAutoId();
    // createDocumentWrite makes a write that fails rather than overwrites, so an id that is
    // already taken ends in an error instead of replacing an existing document.
    auto write = createDocumentWrite(documentsRootName(options.value().projectId) + u'/' + documentPath, data);
    if (!write.ok())
        return fail(write.error());

    post(":commit", QJsonObject{{QLatin1String("writes"), QJsonArray{write.value()}}}, this,
         [documentPath, done](Result<QJsonValue> reply) {
             if (!reply.ok())
                 return done(reply.error());
             done(documentPath);
         });
}

std::unique_ptr<ListenerRegistration>
Firestore::listenToDocument(const QString& documentPath, std::function<void(Result<DocumentSnapshot>)> onChange)
{
    // documentPath is captured by reference. This holds because startListener calls add before it
    // returns.
    return startListener(deliveredAs<DocumentSnapshot>(std::move(onChange)), [&documentPath](LiveListening& live,
                                                                                             ReducedDelivery deliver) {
        // A document listener's snapshot holds this one document, existing or not, so first()
        // always has one to take.
        return live.addDocument(
            documentPath, [](const QuerySnapshot& snapshot) -> std::any { return snapshot.documents.first(); },
            std::move(deliver));
    });
}

std::unique_ptr<ListenerRegistration> Firestore::listenToQuery(const Query& query,
                                                               std::function<void(Result<QuerySnapshot>)> onChange)
{
    // The reducer passes on the whole snapshot as the listener's value.
    return listenToQuery(
        query, [](const QuerySnapshot& snapshot) { return snapshot; }, std::move(onChange));
}

std::unique_ptr<ListenerRegistration> Firestore::listen(const Query& query, SnapshotReducer reduce,
                                                        ReducedDelivery deliver)
{
    // The references stay valid because add runs once, within startListener. reduce is moved into
    // the listener.
    return startListener(std::move(deliver), [&query, &reduce](LiveListening& live, ReducedDelivery deliver) {
        return live.addQuery(query, std::move(reduce), std::move(deliver));
    });
}

std::unique_ptr<ListenerRegistration>
Firestore::startListener(ReducedDelivery deliver, const std::function<int(LiveListening&, ReducedDelivery)>& add)
{
    // Created only for the first listener, so the live library is not loaded until something
    // listens. app and auth are copied into the load, which runs on a worker.
    if (!m_live)
        m_live = new LoadingLiveListening([app = m_app, auth = m_auth] { return loadLiveListening(app, auth); }, this);
    const int id = add(*m_live, std::move(deliver));
    // The id is the one LoadingLiveListening issued; it maps that id onto the loaded listeners'
    // own id.
    return std::make_unique<ListenerRegistration>(m_live, id);
}

void Firestore::readDocument(const QString& documentPath, QObject* receiver, RawDone done)
{
    const auto options = m_app->options();
    if (!options.ok())
        return failLater(receiver, std::move(done), options.error());
    if (!documentSegments(documentPath))
        return failLater(receiver, std::move(done),
                         invalidArgument(QStringLiteral("\"%1\" is not a document path.").arg(documentPath)));

    // batchGet takes full resource names: the project's documents root, then the document path.
    const QString name = documentsRootName(options.value().projectId) + u'/' + documentPath;
    post(":batchGet", QJsonObject{{QLatin1String("documents"), QJsonArray{name}}}, receiver,
         [done = std::move(done)](Result<QJsonValue> reply) {
             // A failed reply passes through unchanged. documentOfBatchGet reads a successful one.
             done(reply.ok() ? documentOfBatchGet(reply.value()) : reply);
         });
}

void Firestore::readQuery(const Query& query, QObject* receiver, RawDone done)
{
    postQuery(
        query, ":runQuery",
        [](QJsonObject structuredQuery) {
            return QJsonObject{{QLatin1String("structuredQuery"), structuredQuery}};
        },
        receiver,
        [done = std::move(done)](Result<QJsonValue> reply) {
            done(reply.ok() ? documentsOfRunQuery(reply.value()) : reply);
        });
}

void Firestore::countDocuments(const Query& query, QObject* context, Callback<qint64> done)
{
    // Asks for a single count aggregation, aliased "count", over the query. countOfAggregation
    // then reads the reply.
    const auto aggregation = [](QJsonObject structuredQuery) {
        const QJsonObject count{{QLatin1String("alias"), QLatin1String("count")},
                                {QLatin1String("count"), QJsonObject()}};
        return QJsonObject{{QLatin1String("structuredAggregationQuery"),
                            QJsonObject{{QLatin1String("structuredQuery"), structuredQuery},
                                        {QLatin1String("aggregations"), QJsonArray{count}}}}};
    };
    postQuery(query, ":runAggregationQuery", aggregation, this,
              [done = guarded(context, std::move(done))](Result<QJsonValue> reply) {
                  if (!reply.ok())
                      return done(reply.error());
                  done(countOfAggregation(reply.value()));
              });
}

void Firestore::postQuery(const Query& query, const QByteArray& method,
                          const std::function<QJsonObject(QJsonObject)>& wrap, QObject* receiver, RawDone done)
{
    // An invalid query is reported on the event loop and nothing is sent.
    auto structuredQuery = query.structuredQuery();
    if (!structuredQuery.ok())
        return failLater(receiver, std::move(done), structuredQuery.error());
    // The query runs below the collection's parent document, or at the root.
    QStringList parent = *collectionSegments(query.collectionPath());
    parent.removeLast();
    post(encodedPath(parent) + method, wrap(structuredQuery.value()), receiver, std::move(done));
}

void Firestore::post(const QByteArray& urlSuffix, const QJsonObject& body, QObject* receiver, RawDone done)
{
    // The project id is needed for every URL, so a call made before initializeApp fails with
    // no-app here.
    const auto options = m_app->options();
    if (!options.ok())
        return failLater(receiver, std::move(done), options.error());

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(m_app->endpoints().firestoreBase() + "/projects/" +
                                        QUrl::toPercentEncoding(options.value().projectId) +
                                        "/databases/(default)/documents" + urlSuffix,
                                    QUrl::StrictMode);
    request.contentType = "application/json";
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // refreshed starts false, which allows one retry with a fresh token.
    sendWithToken(std::move(request), false, receiver, std::move(done));
}

void Firestore::sendWithToken(HttpRequest request, bool refreshed, QObject* receiver, RawDone done)
{
    // send holds only a QPointer to this. If the Firestore has gone before the token arrives,
    // nothing is sent and done is not called.
    auto send = [self = QPointer<Firestore>(this), request, refreshed, receiver, done](const QString& idToken) mutable {
        if (!self)
            return;
        request.bearerToken = idToken;
        self->m_app->http().send(request, receiver, [self, request, refreshed, receiver, done](HttpReply reply) {
            // A refused request changed nothing, so it may go again with a fresh token.
            if (reply.status == 401 && !refreshed && !request.bearerToken.isEmpty() && self)
                return self->sendWithToken(request, true, receiver, done);
            done(readFirestoreReply(reply));
        });
    };
    // With no signed-in user, the request goes out with an empty token. An empty token is never
    // retried on a 401.
    if (!m_auth || !m_auth->currentUser())
        return send(QString());
    // On the retry, refreshed is true, and getIdToken is called with it.
    m_auth->getIdToken(refreshed, receiver, [send, done](Result<QString> token) mutable {
        if (!token.ok()) {
            // A network failure while getting the token reads UNAVAILABLE, the same status a
            // failed request gets. Any other token failure reads UNAUTHENTICATED.
            const bool offline = token.error().code == QLatin1String("network-request-failed");
            return done(Error{offline ? QStringLiteral("UNAVAILABLE") : QStringLiteral("UNAUTHENTICATED"),
                              token.error().message});
        }
        send(token.value());
    });
}

} // namespace firebase
