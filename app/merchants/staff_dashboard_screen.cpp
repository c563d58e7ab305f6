#include "staff_dashboard_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "hardware_scanner.h"
#include "item_codes.h"
#include "json_text.h"
#include "pending_purchase.h"
#include "pos_printer_service.h"
#include "purchase_record.h"
#include "sale_completion.h"
#include "store_records.h"
#include "tallyvane_export.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using nlohmann::ordered_json;

namespace {

QVariantMap dialogModel(const ItemResultDialog& dialog)
{
    QVariantMap model{{QStringLiteral("title"), dialog.title},
                      {QStringLiteral("message"), dialog.message},
                      {QStringLiteral("code"), dialog.code}};
    if (dialog.itemName)
        model.insert(QStringLiteral("itemName"), *dialog.itemName);
    if (dialog.quantity && dialog.requiredQuantity) {
        model.insert(QStringLiteral("quantity"), *dialog.quantity);
        model.insert(QStringLiteral("requiredQuantity"), *dialog.requiredQuantity);
    }
    return model;
}

} // namespace

StaffDashboardState::StaffDashboardState(QObject* parent)
    : QObject(parent)
    , m_tokens(AppServices::instance().auth())
    , m_itemBackend(kParallelItemRequests, AppServices::instance().settings().backendUrl, &m_tokens)
    , m_queue(
          kParallelItemRequests,
          [this](const QString& code, ItemScanQueue::Finished finished) {
              processItemScan(code, std::move(finished));
          },
          [this] { return m_pending && !m_completing; },
          [this] {
              pumpItemScanQueue();
              tryCompleteItemVerification();
          })
{
}

StaffDashboardState::~StaffDashboardState() = default;

void StaffDashboardState::setStoreId(const QString& storeId)
{
    if (m_storeId == storeId)
        return;
    m_storeId = storeId;
    emit storeIdChanged();
}

void StaffDashboardState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    m_scanner = std::make_unique<HardwareScanner>(
        [this] { return !m_pending && !m_tokenFieldHasFocus; },
        [this](const QString& code) { processHardwareBarcode(code); });
    loadStaffInfo();
    followFigures();
}

// ---- Store and staff names ----

void StaffDashboardState::loadStaffInfo()
{
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        setLoading(false);
        return;
    }
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto storePath = storeRecordPath(m_storeId);
    const auto staffPath = staffRecordPath(m_storeId, *uid);
    if (!firestore || !storePath || !staffPath) {
        staffInfoFailed(firestore ? QStringLiteral("the store id is not a record id")
                                  : QStringLiteral("Cloud Firestore is not available"));
        return;
    }
    firestore->getDocument(*storePath, this, [this, firestore, staffPath](
                                                 firebase::Result<firebase::DocumentSnapshot> store) {
        if (!store.ok()) {
            staffInfoFailed(firebaseErrorText(store.error()));
            return;
        }
        firestore->getDocument(*staffPath, this, [this, store = store.value()](
                                                     firebase::Result<firebase::DocumentSnapshot> staff) {
            if (staff.ok())
                staffInfoLoaded(store, staff.value());
            else
                staffInfoFailed(firebaseErrorText(staff.error()));
        });
    });
}

void StaffDashboardState::staffInfoLoaded(const firebase::DocumentSnapshot& store,
                                          const firebase::DocumentSnapshot& staff)
{
    m_storeName = variantAsText(store.value(QStringLiteral("name"))).value_or(QStringLiteral("Store"));
    if (staff.exists()) {
        m_staffName = variantAsText(staff.value(QStringLiteral("name"))).value_or(QStringLiteral("Staff"));
        m_online = staffOnline(staff.value(QStringLiteral("online")));
    }
    emit namesChanged();
    setLoading(false);
}

void StaffDashboardState::staffInfoFailed(const QString& error)
{
    debugLine(QStringLiteral("LOAD STAFF ERROR: ") + error);
    setLoading(false);
}

// ---- Today's figures ----

void StaffDashboardState::scheduleRebuild()
{
    if (m_rebuildScheduled || !m_started)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        // A live query follows every change by itself: it is made again only for a new day, or
        // after it failed.
        if (m_figures && !m_figuresFailed && m_figuresDay == QDate::currentDate())
            return;
        followFigures();
    });
}

void StaffDashboardState::followFigures()
{
    m_figures.reset();
    const auto uid = AppServices::instance().signedInUid();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!uid || !firestore) {
        showFigures(QStringLiteral("₦0"), QStringLiteral("0"), false);
        return;
    }
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    m_figuresDay = today.date();
    const auto query = staffSalesSince(m_storeId, *uid, today, firebase::Query::Direction::Ascending);
    if (!query) {
        showFigures(QStringLiteral("ERR"), QStringLiteral("ERR"), true);
        return;
    }
    m_figures = firestore->listenToQuery(*query, [this](firebase::Result<firebase::QuerySnapshot> result) {
        if (!result.ok()) {
            debugLine(QStringLiteral("FIGURES ERROR: ") + firebaseErrorText(result.error()));
            showFigures(QStringLiteral("ERR"), QStringLiteral("ERR"), true);
            return;
        }
        const CounterFigures figures = counterFigures(result.value().documents);
        showFigures(QStringLiteral("₦") + formatEarnings(figures.earnings), QString::number(figures.itemsSold),
                    false);
    });
}

void StaffDashboardState::showFigures(const QString& earnings, const QString& itemsSold, bool failed)
{
    if (m_earningsText == earnings && m_itemsSoldText == itemsSold && m_figuresFailed == failed)
        return;
    m_earningsText = earnings;
    m_itemsSoldText = itemsSold;
    m_figuresFailed = failed;
    emit figuresChanged();
}

// ---- Purchase token ----

void StaffDashboardState::tokenEdited(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10 && !m_validating)
        autoValidate(trimmed);
}

void StaffDashboardState::processHardwareBarcode(const QString& code)
{
    if (m_scannerBusy || m_validating)
        return;
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty())
        return;
    // Busy until the validation, and the verification dialog it opens, are over.
    m_scannerBusy = true;
    emit tokenTextSet(normalized);
    autoValidate(normalized);
}

void StaffDashboardState::autoValidate(const QString& token)
{
    if (m_validating)
        return;
    const QString normalized = normalizeCode(token);
    if (normalized.isEmpty()) {
        validationEnded();
        return;
    }
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        setStatus(QStringLiteral("❌ Staff session expired"));
        validationEnded();
        return;
    }
    ++m_validationRun;
    setValidating(true);
    setStatus(QStringLiteral("⏳ Checking purchase..."));
    setPending(std::nullopt);
    m_queue.reset();
    m_allVerified = false;
    m_completing = false;
    setCompletionFailed(false);

    PurchaseTokenCheck::run(AppServices::instance().backend(), {m_storeId, normalized, *uid}, this,
                            [this, normalized](const PurchaseTokenCheck::Outcome& outcome) {
                                tokenChecked(normalized, outcome);
                            });
}

void StaffDashboardState::tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome)
{
    if (!outcome.reply) {
        validationFailed(outcome.status);
        return;
    }
    try {
        const auto data = outcome.reply->find("data");
        const ordered_json view = data != outcome.reply->end() && data->is_object() ? *data : ordered_json::object();
        std::optional<ordered_json> pending = pendingPurchaseFrom(view, token);
        if (!pending) {
            validationFailed(QStringLiteral("❌ This purchase has no items"));
            return;
        }
        emit tokenFocusReleased();
        setPending(std::move(pending));
        setValidating(false);
        setStatus(QStringLiteral("🔍 Verify every purchased item"));
        openItemVerification();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("VALIDATION ERROR => ") + QString::fromUtf8(error.what()));
        // A purchase left pending without its dialog would keep the scanner and the token
        // field from the next shopper.
        setPending(std::nullopt);
        setWorking(false);
        validationFailed(QStringLiteral("❌ Network error"));
    }
}

void StaffDashboardState::validationFailed(const QString& status)
{
    setStatus(status);
    setValidating(false);
    validationEnded();
}

void StaffDashboardState::openItemVerification()
{
    if (!m_pending)
        return;
    setWorking(true);
    m_verificationShown = false;
    emit itemVerificationRequested();
    if (!m_verificationShown)
        throw std::runtime_error("the item verification dialog could not be shown");
}

void StaffDashboardState::itemVerificationShown()
{
    m_verificationShown = true;
}

void StaffDashboardState::itemVerificationClosed()
{
    setWorking(false);
    validationEnded();
}

void StaffDashboardState::validationEnded()
{
    m_scannerBusy = false;
}

// ---- Item verification ----

void StaffDashboardState::enqueueItemScan(const QString& code)
{
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty() || !m_pending || m_completing)
        return;
    m_queue.enqueue(normalized);
    pumpItemScanQueue();
}

void StaffDashboardState::pumpItemScanQueue()
{
    if (!m_pending || m_completing)
        return;
    m_queue.pump();
    tryCompleteItemVerification();
}

void StaffDashboardState::processItemScan(const QString& code, ItemScanQueue::Finished finished)
{
    const auto uid = AppServices::instance().signedInUid();
    if (!m_pending || !uid) {
        finished();
        return;
    }
    const auto session = verificationSessionId(*m_pending);
    if (!session) {
        showItemResult(missingSessionDialog(code), std::move(finished));
        return;
    }
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty()) {
        finished();
        return;
    }
    setWorking(true);
    setStatus(QStringLiteral("⏳ Verifying item..."));
    const std::string barcode = normalized.toStdString();
    m_itemBackend.send("items_validation",
                       {{"storeId", m_storeId.toStdString()},
                        {"staffUid", uid->toStdString()},
                        {"verificationSessionId", session->toStdString()},
                        {"barcode", barcode},
                        {"productName", barcode}},
                       this,
                       [this, normalized, run = m_validationRun,
                        finished = std::move(finished)](const BackendReply& reply) {
                           // A reply for a purchase that is no longer pending changes nothing.
                           if (run != m_validationRun)
                               return;
                           itemReplied(normalized, reply, finished);
                       });
}

void StaffDashboardState::itemReplied(const QString& code, const BackendReply& reply,
                                      ItemScanQueue::Finished finished)
{
    if (reply.arrived()) {
        debugLine(QStringLiteral("ITEM VALIDATION STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("ITEM VALIDATION BODY => ") + QString::fromUtf8(reply.body));
    }
    const ordered_json items = m_pending ? m_pending->value("items", ordered_json()) : ordered_json();
    const ItemValidationResult result = readItemValidationReply(reply, items, code);
    if (result.kind == ItemValidationResult::Kind::Failed)
        debugLine(QStringLiteral("ITEM VALIDATION ERROR => ") + result.error);
    setWorking(false);
    setStatus(result.status);
    if (result.dialog) {
        showItemResult(*result.dialog, std::move(finished));
        return;
    }
    if (result.matchedItem && m_pending &&
        applyItemCounts(*m_pending, *result.matchedItem, result.scanned, result.required))
        updateSummary();
    ++m_scanRevision;
    emit scanRevisionChanged();
    if (result.allItemsVerified)
        m_allVerified = true;
    // This request still counts as running: the completion waits until it has finished.
    tryCompleteItemVerification();
    finished();
}

void StaffDashboardState::showItemResult(const ItemResultDialog& dialog, ItemScanQueue::Finished closed)
{
    const int id = ++m_lastResultId;
    m_openResults.insert(id, std::move(closed));
    emit itemResultShown(id, dialogModel(dialog));
}

void StaffDashboardState::closeItemResult(int id)
{
    const ItemScanQueue::Finished closed = m_openResults.take(id);
    if (closed)
        closed();
}

void StaffDashboardState::tryCompleteItemVerification()
{
    if (!m_pending || !m_allVerified || m_completing || m_completionResultOpen || !m_queue.isEmpty() ||
        m_queue.running() != 0)
        return;
    m_completing = true;
    completeItemVerification();
}

// ---- Sale completion ----

void StaffDashboardState::completeItemVerification()
{
    emit saleCompletionStarted();
    const auto uid = AppServices::instance().signedInUid();
    const auto session = m_pending ? verificationSessionId(*m_pending) : std::nullopt;
    if (!uid || !session) {
        // Later scans must not be dropped as if a completion were running.
        m_completing = false;
        return;
    }
    setCompletionFailed(false);
    setWorking(true);
    setStatus(QStringLiteral("⏳ Completing sale..."));
    AppServices::instance().backend().send(
        "complete_items_validation",
        {{"storeId", m_storeId.toStdString()},
         {"staffUid", uid->toStdString()},
         {"verificationSessionId", session->toStdString()}},
        this, [this, run = m_validationRun](const BackendReply& reply) {
            if (run == m_validationRun)
                completionReplied(reply);
        });
}

void StaffDashboardState::completionReplied(const BackendReply& reply)
{
    if (reply.arrived()) {
        debugLine(QStringLiteral("COMPLETE SALE STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("COMPLETE SALE BODY => ") + QString::fromUtf8(reply.body));
    }
    const SaleCompletionReply read = readSaleCompletionReply(reply);
    if (read.error) {
        completionFailedWith(*read.error);
        return;
    }
    const ordered_json data = receiptData(m_pending.value_or(ordered_json::object()), read.data);

    setPending(std::nullopt);
    m_queue.reset();
    m_allVerified = false;
    setWorking(false);
    setValidating(false);
    emit tokenTextSet(QString());
    setStatus(QStringLiteral("✅ Sale completed successfully"));
    if (m_scanner)
        m_scanner->reset();
    emit itemVerificationCloseRequested();

    exportTallyvane(read.exportBlock, AppServices::instance().settings().tallyvaneDropFolder, this, {});
    printReceipt(data);
}

void StaffDashboardState::completionFailedWith(const QString& error)
{
    debugLine(QStringLiteral("COMPLETE SALE ERROR => ") + error);
    QString shown = error;
    if (const auto at = shown.indexOf(QStringLiteral("Exception: ")); at >= 0)
        shown.remove(at, QStringLiteral("Exception: ").size());
    setWorking(false);
    setStatus(QStringLiteral("❌ ") + shown);
    m_completing = false;
    m_completionResultOpen = true;
    showItemResult({QStringLiteral("SALE NOT COMPLETED"),
                    QStringLiteral("All items were verified, but the sale could not be completed.\n\n"
                                   "Please do not rescan the items. Try completing the sale again."),
                    QString(), std::nullopt, std::nullopt, std::nullopt},
                   [this] {
                       m_completionResultOpen = false;
                       setCompletionFailed(true);
                   });
}

void StaffDashboardState::retryCompletion()
{
    if (m_completionFailed)
        tryCompleteItemVerification();
}

void StaffDashboardState::abandonPurchase()
{
    if (!m_completionFailed || m_completing || m_completionResultOpen)
        return;
    // Replies still on their way belong to the abandoned purchase.
    ++m_validationRun;
    setCompletionFailed(false);
    setPending(std::nullopt);
    m_queue.reset();
    m_allVerified = false;
    emit tokenTextSet(QString());
    emit itemVerificationCloseRequested();
    keepScannerReady();
}

void StaffDashboardState::printReceipt(const ordered_json& receiptData)
{
    QPointer<StaffDashboardState> self(this);
    auto shown = [self](bool) {
        // Printed or not, the sale is complete.
        if (self)
            emit self->saleCompleteShown();
    };
    try {
        PosPrinterService::instance().printReceipt(
            saleReceipt(receiptData, m_staffName, m_storeName, QDateTime::currentDateTime()), shown);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("RECEIPT PRINT ERROR => ") + QString::fromUtf8(error.what()));
        shown(false);
    }
}

void StaffDashboardState::saleCompleteClosed()
{
    keepScannerReady();
}

void StaffDashboardState::keepScannerReady()
{
    if (!m_pending && !m_tokenFieldHasFocus)
        emit tokenFocusRequested();
}

void StaffDashboardState::setCompletionFailed(bool failed)
{
    if (m_completionFailed == failed)
        return;
    m_completionFailed = failed;
    emit completionFailedChanged();
}

// ---- Logout ----

void StaffDashboardState::logout()
{
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit loggedOut();
}

// ---- State ----

double StaffDashboardState::summaryFraction() const
{
    if (m_summary.required <= 0)
        return 0;
    return std::clamp(double(m_summary.scanned) / double(m_summary.required), 0.0, 1.0);
}

void StaffDashboardState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
    scheduleRebuild();
}

void StaffDashboardState::setStatus(const QString& message)
{
    if (m_statusMessage == message)
        return;
    m_statusMessage = message;
    emit statusMessageChanged();
    scheduleRebuild();
}

void StaffDashboardState::setValidating(bool validating)
{
    if (m_validating == validating)
        return;
    m_validating = validating;
    emit validatingChanged();
    scheduleRebuild();
}

void StaffDashboardState::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
    scheduleRebuild();
}

void StaffDashboardState::setPending(std::optional<ordered_json> pending)
{
    const bool had = m_pending.has_value();
    m_pending = std::move(pending);
    updateSummary();
    if (had || m_pending)
        emit pendingPurchaseChanged();
    scheduleRebuild();
}

void StaffDashboardState::updateSummary()
{
    const VerificationProgress progress = m_pending ? summaryProgress(*m_pending) : VerificationProgress{};
    m_summary = {progress.rows, progress.scanned, progress.required};
    emit summaryChanged();
}
