#pragma once

#include "backend_client_pool.h"
#include "counter_receipt.h"
#include "counter_sale.h"
#include "counter_staff.h"
#include "elapsed_seconds.h"
#include "firebase_id_token_source.h"
#include "item_checks.h"
#include "purchase_token_check.h"
#include "receipt_layout.h"
#include "status_line.h"
#include "store_bound_state.h"
#include "todays_figures.h"
#include "token_entry.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The counter staff member's home: the store, today's figures, the purchase token (typed or
// scanned), and the verification of every item of the purchase until it can be completed.
class StaffDashboardState : public StoreBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CounterStaff* staff READ staff CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(StatusLine::Kind statusKind READ statusKind NOTIFY statusMessageChanged)
    Q_PROPERTY(CounterPhase::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool validating READ validating NOTIFY phaseChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool verificationOpen READ verificationOpen NOTIFY phaseChanged)
    Q_PROPERTY(TodaysFigures* figures READ figures CONSTANT)
    Q_PROPERTY(bool hasPendingPurchase READ hasPendingPurchase NOTIFY phaseChanged)
    Q_PROPERTY(int scanRevision READ scanRevision NOTIFY scanRevisionChanged)
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY summaryChanged)
    Q_PROPERTY(qint64 summaryScanned READ summaryScanned NOTIFY summaryChanged)
    Q_PROPERTY(qint64 summaryRequired READ summaryRequired NOTIFY summaryChanged)
    Q_PROPERTY(double summaryFraction READ summaryFraction NOTIFY summaryChanged)
    Q_PROPERTY(TokenEntry* tokenEntry READ tokenEntry CONSTANT)
    Q_PROPERTY(bool canRetryCompletion READ canRetryCompletion NOTIFY phaseChanged)
    Q_PROPERTY(bool canAbandon READ canAbandon NOTIFY phaseChanged)
    Q_PROPERTY(ElapsedSeconds* completionWait READ completionWait CONSTANT)
    Q_PROPERTY(ItemChecks* itemChecks READ itemChecks CONSTANT)
    Q_PROPERTY(CounterReceipt* receipt READ receipt CONSTANT)
    Q_PROPERTY(QString exportNotice READ exportNotice NOTIFY exportNoticeChanged)

public:
    explicit StaffDashboardState(QObject* parent = nullptr);
    ~StaffDashboardState() override;

    // The store's and the staff member's names.
    CounterStaff* staff()
    {
        return &m_staff;
    }
    [[nodiscard]] QString statusMessage() const
    {
        return m_statusMessage.value_or(QString());
    }
    [[nodiscard]] bool hasStatusMessage() const
    {
        return m_statusMessage.has_value();
    }
    [[nodiscard]] StatusLine::Kind statusKind() const
    {
        return m_statusKind;
    }
    [[nodiscard]] CounterPhase::Phase phase() const
    {
        return m_sale.phase();
    }
    [[nodiscard]] bool validating() const
    {
        return m_sale.phase() == CounterPhase::Validating;
    }
    [[nodiscard]] bool working() const
    {
        // The dialog counts as opening until the first item reply comes back.
        const CounterPhase::Phase phase = m_sale.phase();
        return phase == CounterPhase::Opening || phase == CounterPhase::Completing || m_itemChecks.checking() ||
               (phase == CounterPhase::Verifying && !m_itemChecks.answered());
    }
    // The item verification dialog is up, or asked for.
    [[nodiscard]] bool verificationOpen() const
    {
        return m_sale.verificationOpen();
    }
    TodaysFigures* figures()
    {
        return &m_figures;
    }
    [[nodiscard]] bool hasPendingPurchase() const
    {
        return m_sale.pending().has_value();
    }
    [[nodiscard]] int scanRevision() const
    {
        return m_itemChecks.revision();
    }
    [[nodiscard]] QVariantList summaryRows() const
    {
        return m_summary.rows;
    }
    [[nodiscard]] qint64 summaryScanned() const
    {
        return m_summary.scanned;
    }
    [[nodiscard]] qint64 summaryRequired() const
    {
        return m_summary.required;
    }
    [[nodiscard]] double summaryFraction() const;
    // The last completion failed and its dialog was closed: it may be posted again.
    [[nodiscard]] bool canRetryCompletion() const
    {
        return m_sale.canRetry();
    }
    [[nodiscard]] bool canAbandon() const
    {
        return m_sale.canAbandon();
    }
    // How long the completion request has been waiting for its reply.
    ElapsedSeconds* completionWait()
    {
        return &m_completionWait;
    }
    // The purchase's item codes on their way to the backend.
    ItemChecks* itemChecks()
    {
        return &m_itemChecks;
    }
    // The last sale's receipt.
    CounterReceipt* receipt()
    {
        return &m_receipt;
    }
    TokenEntry* tokenEntry()
    {
        return &m_tokenEntry;
    }
    // Why the last sale is not in the back office yet; empty when its file was saved.
    [[nodiscard]] QString exportNotice() const
    {
        return m_exportNotice;
    }
    // The purchase under verification; the verification dialog only reads it.
    [[nodiscard]] const std::optional<PendingPurchase>& pendingPurchase() const
    {
        return m_sale.pending();
    }

    // A change the user made to the token field.
    Q_INVOKABLE void tokenEdited(const QString& text)
    {
        m_tokenEntry.edited(text);
    }
    Q_INVOKABLE void logout();
    // The view shows the item verification dialog the Opening phase asks for.
    Q_INVOKABLE void itemVerificationShown();
    // After a failed completion: post it again with the same session, once its result dialog
    // is closed and no item request is queued or running.
    Q_INVOKABLE void retryCompletion();
    // While no completion is in flight: drop the purchase and make the counter ready for the
    // next token.
    Q_INVOKABLE void abandonPurchase();
    Q_INVOKABLE void acknowledgeExportNotice();
    // The user closed the sale-complete dialog.
    Q_INVOKABLE void saleCompleteClosed();
    // A counter dialog has finished closing: without a purchase the token field takes the keys
    // again (closing popups hand the focus back to the window as they go).
    Q_INVOKABLE void keepScannerReady();

signals:
    void statusMessageChanged();
    void workingChanged();
    void scanRevisionChanged();
    void summaryChanged();
    void phaseChanged();
    void exportNoticeChanged();

    // The program puts a scanned code into the token field.
    void tokenTextSetRequested(const QString& text);
    void tokenFocusReleaseRequested();
    // Replace this screen with the sign-in screen.
    void signInRequested();
    // Every item is verified and no request is queued or running: the sale goes to completion.
    void saleCompletionStarted();
    // Show the sale-complete dialog; saleCompleteClosed() when the user closes it.
    void saleCompleteRequested();
    // Give the token field the keyboard focus.
    void tokenFocusRequested();

private:
    // The screen has its store id: listen to the scanner, load the names, follow the figures.
    void start() override;

    void autoValidate(const QString& token);
    void tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome);
    void validationFailed(const QString& token, StatusLine::Kind kind, const QString& status);

    void tryCompleteItemVerification();
    void completeItemVerification();
    void completionReplied(const BackendReply& reply);
    void completionFailedWith(const QString& error, const QString& status);
    void exportEnded(const std::optional<QString>& failure);
    void sessionLost();

    void setStatus(StatusLine::Kind kind, const QString& message);
    // False, with nothing changed, when the sale's phase does not allow the event.
    bool move(CounterSale::Event event);
    void updateSummary();

    CounterStaff m_staff;
    std::optional<QString> m_statusMessage;
    StatusLine::Kind m_statusKind = StatusLine::Info;
    CounterSale m_sale;
    TokenEntry m_tokenEntry;
    CounterReceipt m_receipt;
    QString m_exportNotice;
    struct Summary {
        QVariantList rows;
        qint64 scanned = 0;
        qint64 required = 0;
    } m_summary;

    TodaysFigures m_figures;
    ElapsedSeconds m_completionWait;

    FirebaseIdTokenSource m_tokens;
    BackendClientPool m_itemBackend;
    ItemChecks m_itemChecks;
};
