#pragma once

#include "backend_client_pool.h"
#include "firebase_id_token_source.h"
#include "item_scan_queue.h"
#include "item_validation_result.h"
#include "purchase_token_check.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace firebase {
class DocumentSnapshot;
class ListenerRegistration;
} // namespace firebase
class HardwareScanner;

// The counter staff member's home: the store, today's figures, the purchase token (typed or
// scanned), and the verification of every item of the purchase until it can be completed.
class StaffDashboardState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString storeId READ storeId WRITE setStoreId NOTIFY storeIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString storeName READ storeName NOTIFY namesChanged)
    Q_PROPERTY(QString staffName READ staffName NOTIFY namesChanged)
    Q_PROPERTY(bool online READ online NOTIFY namesChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool validating READ validating NOTIFY validatingChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString earningsText READ earningsText NOTIFY figuresChanged)
    Q_PROPERTY(QString itemsSoldText READ itemsSoldText NOTIFY figuresChanged)
    Q_PROPERTY(bool figuresFailed READ figuresFailed NOTIFY figuresChanged)
    Q_PROPERTY(bool hasPendingPurchase READ hasPendingPurchase NOTIFY pendingPurchaseChanged)
    Q_PROPERTY(int scanRevision READ scanRevision NOTIFY scanRevisionChanged)
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY summaryChanged)
    Q_PROPERTY(qint64 summaryScanned READ summaryScanned NOTIFY summaryChanged)
    Q_PROPERTY(qint64 summaryRequired READ summaryRequired NOTIFY summaryChanged)
    Q_PROPERTY(double summaryFraction READ summaryFraction NOTIFY summaryChanged)
    Q_PROPERTY(bool tokenFieldHasFocus MEMBER m_tokenFieldHasFocus NOTIFY tokenFieldHasFocusChanged)
    Q_PROPERTY(bool completionFailed READ completionFailed NOTIFY completionFailedChanged)

public:
    // Item requests that run at once; more codes wait in the queue.
    static constexpr int kParallelItemRequests = 10;

    explicit StaffDashboardState(QObject* parent = nullptr);
    ~StaffDashboardState() override;

    void classBegin() override {}
    // The screen has its store id: listen to the scanner, load the names, follow the figures.
    void componentComplete() override;

    QString storeId() const { return m_storeId; }
    void setStoreId(const QString& storeId);
    bool loading() const { return m_loading; }
    QString storeName() const { return m_storeName; }
    QString staffName() const { return m_staffName; }
    bool online() const { return m_online; }
    QString statusMessage() const { return m_statusMessage.value_or(QString()); }
    bool hasStatusMessage() const { return m_statusMessage.has_value(); }
    bool validating() const { return m_validating; }
    bool working() const { return m_working; }
    QString earningsText() const { return m_earningsText; }
    QString itemsSoldText() const { return m_itemsSoldText; }
    bool figuresFailed() const { return m_figuresFailed; }
    bool hasPendingPurchase() const { return m_pending.has_value(); }
    int scanRevision() const { return m_scanRevision; }
    QVariantList summaryRows() const { return m_summary.rows; }
    qint64 summaryScanned() const { return m_summary.scanned; }
    qint64 summaryRequired() const { return m_summary.required; }
    double summaryFraction() const;
    // The last completion failed: the staff member may retry it or abandon the purchase.
    bool completionFailed() const { return m_completionFailed; }
    // The purchase under verification; the verification dialog only reads it.
    const std::optional<nlohmann::ordered_json>& pendingPurchase() const { return m_pending; }

    // A change the user made to the token field.
    Q_INVOKABLE void tokenEdited(const QString& text);
    Q_INVOKABLE void logout();
    // The view answers itemVerificationRequested: the dialog is being shown, and later closed.
    Q_INVOKABLE void itemVerificationShown();
    Q_INVOKABLE void itemVerificationClosed();
    // A code the verification dialog submitted.
    void enqueueItemScan(const QString& code);
    // The user closed the result dialog of that id.
    Q_INVOKABLE void closeItemResult(int id);
    // After a failed completion: post it again with the same session, once its result dialog
    // is closed and no item request is queued or running.
    Q_INVOKABLE void retryCompletion();
    // After a failed completion: drop the purchase and make the counter ready for the next token.
    Q_INVOKABLE void abandonPurchase();
    // The user closed the sale-complete dialog.
    Q_INVOKABLE void saleCompleteClosed();

signals:
    void storeIdChanged();
    void loadingChanged();
    void namesChanged();
    void statusMessageChanged();
    void validatingChanged();
    void workingChanged();
    void figuresChanged();
    void pendingPurchaseChanged();
    void scanRevisionChanged();
    void summaryChanged();
    void tokenFieldHasFocusChanged();
    void completionFailedChanged();

    // The program puts a scanned code into the token field.
    void tokenTextSet(const QString& text);
    void tokenFocusReleased();
    // Show the item verification dialog over whatever screen is on top.
    void itemVerificationRequested();
    // Show a result dialog; closeItemResult(id) when the user closes it.
    void itemResultShown(int id, const QVariantMap& dialog);
    // Replace this screen with the sign-in screen.
    void loggedOut();
    // Every item is verified and no request is queued or running: the sale goes to completion.
    void saleCompletionStarted();
    // Close the item verification dialog, the navigator's topmost route.
    void itemVerificationCloseRequested();
    // Show the sale-complete dialog; saleCompleteClosed() when the user closes it.
    void saleCompleteShown();
    // Give the token field the keyboard focus.
    void tokenFocusRequested();

private:
    void loadStaffInfo();
    void staffInfoLoaded(const firebase::DocumentSnapshot& store, const firebase::DocumentSnapshot& staff);
    void staffInfoFailed(const QString& error);

    void scheduleRebuild();
    void followFigures();
    void showFigures(const QString& earnings, const QString& itemsSold, bool failed);

    void processHardwareBarcode(const QString& code);
    void autoValidate(const QString& token);
    void tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome);
    void validationFailed(const QString& status);
    void openItemVerification();
    // The validation, with its dialog, is over: the scanner may take the next code.
    void validationEnded();

    void pumpItemScanQueue();
    void processItemScan(const QString& code, ItemScanQueue::Finished finished);
    void itemReplied(const QString& code, const BackendReply& reply, ItemScanQueue::Finished finished);
    void showItemResult(const ItemResultDialog& dialog, ItemScanQueue::Finished closed);
    void tryCompleteItemVerification();
    void completeItemVerification();
    void completionReplied(const BackendReply& reply);
    void completionFailedWith(const QString& error);
    void printReceipt(const nlohmann::ordered_json& receiptData);
    void keepScannerReady();
    void setCompletionFailed(bool failed);

    void setLoading(bool loading);
    void setStatus(const QString& message);
    void setValidating(bool validating);
    void setWorking(bool working);
    void setPending(std::optional<nlohmann::ordered_json> pending);
    void updateSummary();

    QString m_storeId;
    bool m_started = false;
    bool m_loading = true;
    QString m_storeName = QStringLiteral("Store");
    QString m_staffName = QStringLiteral("Staff");
    bool m_online = true;
    std::optional<QString> m_statusMessage;
    bool m_validating = false;
    bool m_working = false;
    bool m_tokenFieldHasFocus = false;
    bool m_scannerBusy = false;
    bool m_verificationShown = false;
    bool m_allVerified = false;
    bool m_completing = false;
    bool m_completionFailed = false;
    // The "SALE NOT COMPLETED" dialog is open; no retry until it is closed.
    bool m_completionResultOpen = false;
    int m_scanRevision = 0;
    quint64 m_validationRun = 0;
    std::optional<nlohmann::ordered_json> m_pending;
    struct Summary {
        QVariantList rows;
        qint64 scanned = 0;
        qint64 required = 0;
    } m_summary;

    QString m_earningsText = QStringLiteral("₦0");
    QString m_itemsSoldText = QStringLiteral("0");
    bool m_figuresFailed = false;
    QDate m_figuresDay;
    std::unique_ptr<firebase::ListenerRegistration> m_figures;
    bool m_rebuildScheduled = false;

    FirebaseIdTokenSource m_tokens;
    BackendClientPool m_itemBackend;
    ItemScanQueue m_queue;
    QHash<int, ItemScanQueue::Finished> m_openResults;
    int m_lastResultId = 0;
    std::unique_ptr<HardwareScanner> m_scanner;
};
