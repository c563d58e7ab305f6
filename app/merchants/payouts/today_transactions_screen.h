#pragma once

#include "live_list_model.h"
#include "payout_rows.h"
#include "store_bound_state.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase

// What the staff member sold today at this counter, summed up by product, and the request to
// have it paid out; the backend answers with a CSV that is saved in the downloads folder.
class TodayTransactionsScreenState : public StoreBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeName READ storeName NOTIFY namesChanged)
    Q_PROPERTY(QString staffName READ staffName NOTIFY namesChanged)
    // By product: name, qty, barcode, unitPrice, total.
    Q_PROPERTY(LiveListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString itemsTotalText READ itemsTotalText NOTIFY summaryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Empty once today's sales have been read; until then why they could not be.
    Q_PROPERTY(QString problem READ problem NOTIFY loadingChanged)
    // Today's sales have been read: only then can they be paid out.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadingChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)

public:
    explicit TodayTransactionsScreenState(QObject* parent = nullptr);
    ~TodayTransactionsScreenState() override;

    [[nodiscard]] QString storeName() const
    {
        return m_storeName;
    }
    [[nodiscard]] QString staffName() const
    {
        return m_staffName;
    }
    [[nodiscard]] LiveListModel* rows() const
    {
        return m_rows;
    }
    [[nodiscard]] QString itemsTotalText() const;
    [[nodiscard]] bool loading() const
    {
        return m_loading;
    }
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }
    [[nodiscard]] bool loaded() const
    {
        return m_loaded;
    }
    [[nodiscard]] bool submitting() const
    {
        return m_submitting;
    }
    [[nodiscard]] const PayoutSummary& summary() const
    {
        return m_summary;
    }

    // The "Submit for Payout" button: asks for confirmation first.
    Q_INVOKABLE void confirmPayout();
    // The user pressed "Submit" in the confirmation.
    Q_INVOKABLE void submitPayout();
    // The user closed the payout result dialog.
    Q_INVOKABLE void payoutDialogClosed();
    Q_INVOKABLE void copyBarcode(const QString& barcode);

signals:
    void namesChanged();
    void summaryChanged();
    void loadingChanged();
    void submittingChanged();

    void payoutConfirmationRequested(const QString& message);
    // payoutDialogClosed() when the user closes it.
    void payoutResultRequested(Notice::Kind kind, const QString& title, const QString& message);

private:
    void start() override
    {
        loadData();
    }
    // Loads the names and follows today's purchases; again after a failure that may pass.
    void loadData();
    enum class Retry { No, Later };
    void loadFailed(const QString& error, Retry retry);
    void followPurchases(const QString& uid);
    // The result of this staff member's payout request, when it has one that is not closed yet.
    void showPayoutResult();
    void showPayoutDialog(Notice::Kind kind, const QString& title, const QString& message);
    void setSubmitting(bool submitting);

    QString m_storeName;
    QString m_staffName;
    QString m_staffEmail;
    QString m_uid;
    PayoutSummary m_summary;
    LiveListModel* m_rows;
    bool m_loading = true;
    bool m_loaded = false;
    QString m_problem;
    bool m_submitting = false;
    std::unique_ptr<firebase::ListenerRegistration> m_purchases;
};
