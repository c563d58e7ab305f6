#pragma once

#include "payout_reply.h"
#include "payout_rows.h"

#include <QHash>
#include <QObject>

#include <optional>

// Payout requests outlive the screen that sends them: the reply is always read, its CSV saved,
// and its result kept until that staff member has closed it in today's transactions.
class PayoutRequests : public QObject {
    Q_OBJECT

public:
    static PayoutRequests& instance();

    // Sends the request, unless one of that staff member at that store is under way or its
    // result has not been closed yet; true when sent.
    bool submit(const PayoutRequester& requester, const PayoutSummary& summary);
    // A request is under way, or its result waits to be closed.
    [[nodiscard]] bool busy(const QString& storeId, const QString& staffId) const;
    // The result of the request, once it has one.
    [[nodiscard]] std::optional<PayoutDialog> result(const QString& storeId, const QString& staffId) const;
    // The staff member closed the result: the next request may go.
    void resultClosed(const QString& storeId, const QString& staffId);

signals:
    void resultReady(const QString& storeId, const QString& staffId);

private:
    struct Request {
        std::optional<PayoutDialog> result; // nothing while under way
    };
    static QString key(const QString& storeId, const QString& staffId);
    void replied(const QString& storeId, const QString& staffId, const BackendReply& reply);

    QHash<QString, Request> m_requests;
};
