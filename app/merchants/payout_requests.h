#pragma once

#include "payout_reply.h"
#include "payout_rows.h"

#include <QHash>
#include <QObject>

#include <optional>

// Payout requests outlive the screen that sends them: the reply is always read, its CSV saved,
// and its result kept until today's transactions shows it to that staff member again.
class PayoutRequests : public QObject {
    Q_OBJECT

public:
    static PayoutRequests& instance();

    // Sends the request, unless one of that staff member at that store is under way or its
    // result has not been shown yet; true when sent.
    bool submit(const PayoutRequester& requester, const PayoutSummary& summary);
    // A request is under way, or its result waits to be shown.
    bool busy(const QString& storeId, const QString& staffId) const;
    // The result of the request, once it has one; given out once.
    std::optional<PayoutDialog> takeResult(const QString& storeId, const QString& staffId);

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
