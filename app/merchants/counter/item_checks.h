#pragma once

#include "backend_client.h"
#include "counter_sale.h"
#include "item_scan_queue.h"
#include "item_validation_result.h"
#include "status_line.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The items of the pending purchase on their way to the backend: the codes waiting in the
// queue, the requests waiting for their reply, and the result dialogs the cashier closes before
// the sale may complete. A reply that belongs to an earlier sale changes nothing.
class ItemChecks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the counter")
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    // Item requests that run at once; more codes wait in the queue.
    static constexpr int kParallelRequests = 10;

    struct Backend {
        // None while nobody is signed in.
        std::function<std::optional<QString>()> staffUid;
        // Posts one "items_validation"; done runs unless context is gone.
        std::function<void(const ActionValues& values, QObject* context, BackendClient::Done done)> send;
    };

    ItemChecks(CounterSale& sale, Backend backend, QObject* parent = nullptr);

    void setStoreId(const QString& storeId)
    {
        m_storeId = storeId;
    }
    // A code the cashier scanned or typed; nothing unless the sale takes items.
    void enqueue(const QString& code);
    // The cashier closed the result dialog of that id.
    Q_INVOKABLE void closeResult(int id);
    // Asks the view for a result dialog; closed runs when the cashier has closed it.
    void showResult(const ItemResultDialog& dialog, std::function<void()> closed);
    // A new sale: queued codes go, and requests still out no longer count.
    void reset();

    // A request is waiting for its reply (not for its result dialog to close).
    [[nodiscard]] bool checking() const
    {
        return m_inFlight > 0;
    }
    // An item reply for this sale has come back: until then the opened dialog still counts as work.
    [[nodiscard]] bool answered() const
    {
        return m_answered;
    }
    // Nothing is queued, waiting for a reply, or waiting for its result dialog to close.
    [[nodiscard]] bool settled() const
    {
        return m_queue.isEmpty() && m_queue.running() == 0;
    }
    // Raised by every accepted item.
    [[nodiscard]] int revision() const
    {
        return m_revision;
    }

signals:
    void checkingChanged();
    void answeredChanged();
    void revisionChanged();
    // The item counts of the pending purchase changed.
    void countsChanged();
    void statusReported(StatusLine::Kind kind, const QString& message);
    // Show a result dialog; closeResult(id) when the cashier closes it.
    void resultRequested(int id, const QVariantMap& dialog);
    // The staff member is signed out or the backend refused the session.
    void sessionLost();
    // The queue moved on: once settled() the sale may go on to its completion.
    void queueMoved();

private:
    void pump();
    void check(const QString& code, ItemScanQueue::Finished finished);
    void replied(const QString& code, const BackendReply& reply, const ItemScanQueue::Finished& finished);
    void setInFlight(int count);
    void setAnswered(bool answered);

    CounterSale& m_sale;
    Backend m_backend;
    QString m_storeId;
    ItemScanQueue m_queue;
    int m_inFlight = 0;
    bool m_answered = false;
    int m_revision = 0;
    QHash<int, std::function<void()>> m_openResults;
    int m_lastResultId = 0;
};
