/*
 * Runs the counter staff screen. It loads the store and staff names from Firestore, and it keeps a
 * live query of today's sales summed into earnings and item counts. A purchase token, typed or
 * scanned, is checked with the backend, and then an item verification dialog is opened. Codes
 * scanned in that dialog go through an ItemScanQueue, with at most kParallelItemRequests backend
 * requests at once. When every item is verified and the queue is idle, the sale is completed,
 * exported and printed. The shared m_sale record holds the phase, which gates what each step may
 * do, and a run counter that makes replies for an earlier purchase change nothing.
 */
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

using nlohmann::ordered_json;

namespace {

// Flattens a result dialog into the map the QML view reads; the item name is added only when
// present.
QVariantMap dialogModel(const ItemResultDialog& dialog)
{
    QVariantMap model{{QStringLiteral("title"), dialog.title},
                      {QStringLiteral("message"), dialog.message},
                      {QStringLiteral("code"), dialog.code}};
    if (dialog.itemName)
        model.insert(QStringLiteral("itemName"), *dialog.itemName);
    // Quantity and required quantity travel only as a pair, so a dialog with just one of them
    // shows neither.
    if (dialog.quantity && dialog.requiredQuantity) {
        model.insert(QStringLiteral("quantity"), *dialog.quantity);
        model.insert(QStringLiteral("requiredQuantity"), *dialog.requiredQuantity);
    }
    return model;
}

} // namespace

// Item requests use a pool of kParallelItemRequests clients fed by m_tokens. The queue gets a
// worker, a gate and an after-each-finish hook. The gate accepts work only while a purchase is
// pending and not completing.
StaffDashboardState::StaffDashboardState(QObject* parent)
    : StoreBoundState(parent)
    , m_tokens(AppServices::instance().auth())
    , m_itemBackend(kParallelItemRequests, AppServices::instance().settings().backendUrl, &m_tokens,
                    AppServices::instance().settings().backendLimits)
    , m_queue(
          kParallelItemRequests,
          [this](const QString& code, ItemScanQueue::Finished finished) {
              processItemScan(code, std::move(finished));
          },
          [this] { return m_sale.pending && m_sale.phase != CounterSale::Phase::Completing; },
          [this] {
              // The hook pumps before it tries completion, so codes still waiting are started
              // first and completion keeps waiting for them.
              emit checkingItemChanged();
              pumpItemScanQueue();
              tryCompleteItemVerification();
          })
{
}

StaffDashboardState::~StaffDashboardState() = default;

void StaffDashboardState::start()
{
    // Typed input reaches the token through tokenEdited, so the scanner stays silent while the
    // token field has focus or a purchase is pending.
    m_scanner = std::make_unique<HardwareScanner>(
        // An open "Sale Completed" takes the keys itself and hands a scan on to the token field.
        [this] { return !m_sale.pending && !m_tokenFieldHasFocus && !m_saleCompleteOpen; },
        [this](const QString& code) { processHardwareBarcode(code); });
    loadStaffInfo();
    followFigures();
}

// ---- Store and staff names ----

void StaffDashboardState::loadStaffInfo()
{
    // With no signed-in user, loading just ends and the names keep the values they already hold.
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        setLoading(false);
        return;
    }
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto storePath = storeRecordPath(storeId());
    const auto staffPath = staffRecordPath(storeId(), *uid);
    // The path helpers give an empty optional when the ids cannot form a record path; the message
    // names which part was missing.
    if (!firestore || !storePath || !staffPath) {
        staffInfoFailed(firestore ? QStringLiteral("the store id is not a record id")
                                  : QStringLiteral("Cloud Firestore is not available"));
        return;
    }
    // The staff read starts only after the store read succeeds. The store snapshot is captured by
    // value for the inner callback, and a failure of either read ends loading through
    // staffInfoFailed.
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
    // A missing staff record still sets the store name; the staff name and online flag keep their
    // values.
    if (staff.exists()) {
        m_staffName = variantAsText(staff.value(QStringLiteral("name"))).value_or(QStringLiteral("Staff"));
        m_online = staffOnline(staff.value(QStringLiteral("online")));
    }
    emit namesChanged();
    setLoading(false);
}

// A failure is only logged; loading still ends so the screen does not wait forever.
void StaffDashboardState::staffInfoFailed(const QString& error)
{
    debugLine(QStringLiteral("LOAD STAFF ERROR: ") + error);
    setLoading(false);
}

// ---- Today's figures ----

void StaffDashboardState::scheduleRebuild()
{
    // Every setter calls this. The flag folds all calls made before control returns to the event
    // loop into one zero-delay timer. For example, setWorking, setStatus and setPhase in one
    // handler schedule a single check, and nothing is scheduled before start.
    if (m_rebuildScheduled || !started())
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
    // The old registration is released first, so any early return leaves m_figures empty, and the
    // next rebuild then tries again.
    m_figures.reset();
    const auto uid = AppServices::instance().signedInUid();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!uid || !firestore) {
        // No user or no Firestore shows zero figures, not a failure, and retries on the next
        // rebuild.
        showFigures(QStringLiteral("₦0"), QStringLiteral("0"), false);
        return;
    }
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    // The day is kept so that a rebuild after midnight makes a new query for the new day.
    m_figuresDay = today.date();
    const auto query = staffSalesSince(storeId(), *uid, today, firebase::Query::Direction::Ascending);
    if (!query) {
        // A query that cannot be built is shown as ERR and marked failed, which lets a later
        // rebuild retry it.
        showFigures(QStringLiteral("ERR"), QStringLiteral("ERR"), true);
        return;
    }
    // Summed on the stream's thread: at a busy counter the UI thread only shows the figures.
    m_figures = firestore->listenToQuery(
        *query, [](const firebase::QuerySnapshot& sales) { return counterFigures(sales.documents); },
        [this](firebase::Result<CounterFigures> figures) {
            if (!figures.ok()) {
                debugLine(QStringLiteral("FIGURES ERROR: ") + firebaseErrorText(figures.error()));
                showFigures(QStringLiteral("ERR"), QStringLiteral("ERR"), true);
                return;
            }
            showFigures(QStringLiteral("₦") + formatEarnings(figures.value().earnings),
                        QString::number(figures.value().itemsSold), false);
        });
}

void StaffDashboardState::showFigures(const QString& earnings, const QString& itemsSold, bool failed)
{
    // Unchanged values emit nothing, so a snapshot that leaves the totals as they were repaints
    // nothing.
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
    // For example, if "ABCDE12345" was refused and the field now holds "abcde12345FGHIJ67890", the
    // match ignores case. The field is set to "FGHIJ67890", whose 10 characters start a new
    // validation.
    QString edited = text;
    // Keys that follow a refused token start the next one: a scanner does not clear the field.
    if (!m_refusedToken.isEmpty() && edited.size() > m_refusedToken.size() &&
        edited.startsWith(m_refusedToken, Qt::CaseInsensitive)) {
        edited = edited.mid(m_refusedToken.size());
        emit tokenTextSet(edited);
    }
    // Only the first edit after a refusal is stripped; later edits are taken as typed.
    m_refusedToken.clear();
    const QString trimmed = edited.trimmed();
    // Exactly 10 characters after trimming start a check, and no second check starts while one
    // runs.
    if (trimmed.size() == 10 && !validating())
        autoValidate(trimmed);
}

void StaffDashboardState::processHardwareBarcode(const QString& code)
{
    // Codes arriving while a validation or its dialog is in progress are dropped, not queued.
    if (m_scannerBusy || validating())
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
    if (validating())
        return;
    const QString normalized = normalizeCode(token);
    // An empty code still calls validationEnded so the scanner is not left busy.
    if (normalized.isEmpty()) {
        validationEnded();
        return;
    }
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        // The token is remembered as refused so that scanner keys typed after it start the next
        // token.
        m_refusedToken = normalized;
        setStatus(QStringLiteral("❌ Staff session expired"));
        validationEnded();
        return;
    }
    // Resetting bumps the run counter, so late replies for an earlier purchase are ignored, and it
    // sets the Validating phase.
    resetSale(CounterSale::Phase::Validating);
    setStatus(QStringLiteral("⏳ Checking purchase..."));
    // Starting a new token dismisses the notice about an earlier sale that failed to export.
    if (!m_exportNotice.isEmpty())
        acknowledgeExportNotice();

    PurchaseTokenCheck::run(AppServices::instance().backend(), {storeId(), normalized, *uid}, this,
                            [this, normalized](const PurchaseTokenCheck::Outcome& outcome) {
                                tokenChecked(normalized, outcome);
                            });
}

void StaffDashboardState::tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome)
{
    // No parsed reply means the check itself failed; the outcome's status is shown as it is.
    if (!outcome.reply) {
        validationFailed(token, outcome.status);
        return;
    }
    const auto data = outcome.reply->find("data");
    // A reply without a data object is read as an empty object, which lets pendingPurchaseFrom
    // decide between an error and no items.
    const ordered_json view = data != outcome.reply->end() && data->is_object() ? *data : ordered_json::object();
    firebase::Result<std::optional<ordered_json>> pending = pendingPurchaseFrom(view, token);
    QString failure;
    if (!pending.ok()) {
        failure = pending.error().message;
    } else if (!pending.value()) {
        validationFailed(token, QStringLiteral("❌ This purchase has no items"));
        return;
    } else {
        emit tokenFocusReleased();
        setPending(std::move(pending.value()));
        setPhase(CounterSale::Phase::Verifying);
        setStatus(QStringLiteral("🔍 Verify every purchased item"));
        // Returns only when the view has shown the dialog; otherwise the purchase is dropped
        // below.
        if (openItemVerification())
            return;
        failure = QStringLiteral("the item verification dialog could not be shown");
    }
    debugLine(QStringLiteral("VALIDATION ERROR => ") + failure);
    // A purchase left pending without its dialog would keep the scanner and the token field
    // from the next shopper.
    setPending(std::nullopt);
    setWorking(false);
    // Each failure at this point shows the same network message to the staff member; the detail
    // goes only to the debug log.
    validationFailed(token, QStringLiteral("❌ Network error"));
}

void StaffDashboardState::validationFailed(const QString& token, const QString& status)
{
    // Keeping the token lets tokenEdited strip it when the scanner types the next one after it.
    m_refusedToken = token;
    setStatus(status);
    setPhase(CounterSale::Phase::Idle);
    validationEnded();
}

bool StaffDashboardState::openItemVerification()
{
    // The flag is cleared and then read straight after the emit. It is true only if a handler of
    // itemVerificationRequested called itemVerificationShown before the emit returned.
    setWorking(true);
    m_verificationOpen = false;
    emit itemVerificationRequested();
    return m_verificationOpen;
}

void StaffDashboardState::itemVerificationShown()
{
    m_verificationOpen = true;
}

void StaffDashboardState::itemVerificationClosed()
{
    m_verificationOpen = false;
    setWorking(false);
    // Closing the dialog frees the scanner for the next token.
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
    // Codes are dropped when no purchase is pending or while the sale is completing.
    if (normalized.isEmpty() || !m_sale.pending || m_sale.phase == CounterSale::Phase::Completing)
        return;
    m_queue.enqueue(normalized);
    // Pumping starts the code at once if fewer than kParallelItemRequests requests are running.
    pumpItemScanQueue();
}

void StaffDashboardState::pumpItemScanQueue()
{
    if (!m_sale.pending || m_sale.phase == CounterSale::Phase::Completing)
        return;
    m_queue.pump();
    tryCompleteItemVerification();
}

void StaffDashboardState::processItemScan(const QString& code, ItemScanQueue::Finished finished)
{
    const auto uid = AppServices::instance().signedInUid();
    // A lost session is reported, and finished still runs so the queue slot is freed.
    if (!uid)
        sessionLost();
    if (!m_sale.pending || !uid) {
        finished();
        return;
    }
    const auto session = verificationSessionId(*m_sale.pending);
    if (!session) {
        // Without a verification session, the result dialog holds the slot until the user closes
        // it.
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
    emit checkingItemChanged();
    const std::string barcode = normalized.toStdString();
    // The normalized code is sent both as the barcode and as the product name. The pool limits how
    // many of these requests run together.
    m_itemBackend.send("items_validation",
                       {{"storeId", storeId().toStdString()},
                        {"staffUid", uid->toStdString()},
                        {"verificationSessionId", session->toStdString()},
                        {"barcode", barcode},
                        {"productName", barcode}},
                       this,
                       [this, normalized, run = m_sale.run,
                        finished = std::move(finished)](const BackendReply& reply) {
                           // A reply for a purchase that is no longer pending changes nothing.
                           if (run != m_sale.run)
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
    // The reply is read against the items of the purchase that is pending now; with none, the
    // items are null.
    const ordered_json items = m_sale.pending ? m_sale.pending->value("items", ordered_json()) : ordered_json();
    const ItemValidationResult result = readItemValidationReply(reply, items, code);
    if (result.kind == ItemValidationResult::Kind::Failed)
        debugLine(QStringLiteral("ITEM VALIDATION ERROR => ") + result.error);
    setWorking(false);
    setStatus(result.status);
    if (result.dialog) {
        // finished goes with the dialog, so this request keeps its queue slot, and completion
        // waits, until the dialog is closed.
        showItemResult(*result.dialog, std::move(finished));
        return;
    }
    // The summary is refreshed only when applyItemCounts reports that the counts changed.
    if (result.matchedItem && m_sale.pending &&
        applyItemCounts(*m_sale.pending, *result.matchedItem, result.scanned, result.required))
        updateSummary();
    // The revision rises on every reply without a dialog, so the view can react even when no count
    // moved.
    ++m_scanRevision;
    emit scanRevisionChanged();
    // Once set, the flag stays true until resetSale, even if later replies do not say so.
    if (result.allItemsVerified)
        m_sale.allVerified = true;
    // This request still counts as running: the completion waits until it has finished.
    tryCompleteItemVerification();
    finished();
}

void StaffDashboardState::showItemResult(const ItemResultDialog& dialog, ItemScanQueue::Finished closed)
{
    // Ids start at 1 and rise for each dialog; the callback waits in m_openResults until
    // closeItemResult.
    const int id = ++m_lastResultId;
    m_openResults.insert(id, std::move(closed));
    emit itemResultShown(id, dialogModel(dialog));
}

void StaffDashboardState::closeItemResult(int id)
{
    // take removes the entry, so closing the same id twice, or an unknown id, runs nothing.
    const ItemScanQueue::Finished closed = m_openResults.take(id);
    if (closed)
        closed();
}

void StaffDashboardState::tryCompleteItemVerification()
{
    // Completion may start from Verifying, or again after a failure once its dialog has been
    // closed.
    const bool waiting = m_sale.phase == CounterSale::Phase::Verifying ||
                         (m_sale.phase == CounterSale::Phase::CompletionFailed && !m_sale.failureShown);
    // Each condition must hold: a pending purchase, every item verified, nothing queued and no
    // request running.
    if (!waiting || !m_sale.pending || !m_sale.allVerified || !m_queue.isEmpty() || m_queue.running() != 0)
        return;
    completeItemVerification();
}

// ---- Sale completion ----

void StaffDashboardState::completeItemVerification()
{
    emit saleCompletionStarted();
    const auto uid = AppServices::instance().signedInUid();
    const auto session = m_sale.pending ? verificationSessionId(*m_sale.pending) : std::nullopt;
    // Without them later scans must not be dropped as if a completion were running.
    if (!uid)
        sessionLost();
    if (!uid || !session)
        return;
    // The Completing phase makes the queue gate and enqueueItemScan refuse new codes.
    setPhase(CounterSale::Phase::Completing);
    setWorking(true);
    setStatus(QStringLiteral("⏳ Completing sale..."));
    AppServices::instance().backend().send(
        "complete_items_validation",
        {{"storeId", storeId().toStdString()},
         {"staffUid", uid->toStdString()},
         {"verificationSessionId", session->toStdString()}},
        this, [this, run = m_sale.run](const BackendReply& reply) {
            if (run == m_sale.run)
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
    // The receipt is built before resetSale, which clears the pending purchase it is read from.
    const ordered_json data = receiptData(m_sale.pending.value_or(ordered_json::object()), read.data);
    m_lastReceipt = saleReceipt(data, m_staffName, m_storeName, QDateTime::currentDateTime());

    resetSale(CounterSale::Phase::Idle);
    setWorking(false);
    emit tokenTextSet(QString());
    setStatus(QStringLiteral("✅ Sale completed successfully"));
    // The scanner is reset so it starts clean for the next shopper's token.
    if (m_scanner)
        m_scanner->reset();
    emit itemVerificationCloseRequested();

    // The export runs beside printing; only a failure leaves a trace, as the export notice.
    exportTallyvane(read.exportBlock, AppServices::instance().settings().tallyvaneDropFolder, this,
                    [this](const TallyvaneOutcome& outcome) { exportEnded(outcome.failure); });
    // Printed or not, the sale is complete.
    printReceipt(*m_lastReceipt, [this] {
        // The sale-complete dialog opens only once the print callback has run.
        m_saleCompleteOpen = true;
        emit saleCompleteShown();
    });
}

void StaffDashboardState::exportEnded(const std::optional<QString>& failure)
{
    if (!failure)
        return;
    // The notice stays until the next validation acknowledges it.
    m_exportNotice = QStringLiteral("This sale is not in the back office yet: ") + *failure + u'.';
    emit exportNoticeChanged();
}

void StaffDashboardState::acknowledgeExportNotice()
{
    m_exportNotice.clear();
    emit exportNoticeChanged();
}

void StaffDashboardState::sessionLost()
{
    setStatus(QStringLiteral("❌ Staff session expired. Please sign in again."));
}

void StaffDashboardState::completionFailedWith(const QString& error)
{
    debugLine(QStringLiteral("COMPLETE SALE ERROR => ") + error);
    QString shown = error;
    // For example, "Exception: Session closed" is shown as "❌ Session closed"; only the first
    // occurrence is removed.
    if (const auto at = shown.indexOf(QStringLiteral("Exception: ")); at >= 0)
        shown.remove(at, QStringLiteral("Exception: ").size());
    setWorking(false);
    setStatus(QStringLiteral("❌ ") + shown);
    // The flag is set before the phase change, so tryCompleteItemVerification waits while the
    // dialog is open.
    m_sale.failureShown = true;
    setPhase(CounterSale::Phase::CompletionFailed);
    showItemResult({QStringLiteral("SALE NOT COMPLETED"),
                    QStringLiteral("All items were verified, but the sale could not be completed.\n\n"
                                   "Please do not rescan the items. Try completing the sale again."),
                    QString(), std::nullopt, std::nullopt, std::nullopt},
                   [this] {
                       // Closing only clears the flag and refreshes the view; a new attempt needs
                       // retryCompletion.
                       m_sale.failureShown = false;
                       emit completionFailedChanged();
                       emit phaseChanged();
                   });
}

void StaffDashboardState::retryCompletion()
{
    if (completionFailed())
        tryCompleteItemVerification();
}

void StaffDashboardState::abandonPurchase()
{
    if (!canAbandon())
        return;
    // Replies still on their way belong to the abandoned purchase.
    resetSale(CounterSale::Phase::Idle);
    emit tokenTextSet(QString());
    emit itemVerificationCloseRequested();
    keepScannerReady();
}

void StaffDashboardState::printReceipt(const SaleReceipt& receipt, std::function<void()> then)
{
    // The QPointer skips the whole callback, including then, if this object is gone when the
    // printer answers.
    auto printed = [self = QPointer(this), then](const PosPrinterService::Failure& failure) {
        if (!self)
            return;
        // An empty failure text means the receipt printed.
        self->m_receiptFailure = failure.value_or(QString());
        self->m_reprinting = false;
        emit self->receiptChanged();
        then();
    };
    try {
        PosPrinterService::instance().printReceipt(receipt, printed);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("RECEIPT PRINT ERROR => ") + QString::fromUtf8(error.what()));
        // A throw reports a fixed message through the same callback, so then still runs and the
        // sale-complete dialog still appears.
        printed(QStringLiteral("The receipt could not be prepared."));
    }
}

void StaffDashboardState::reprintReceipt()
{
    // A reprint is ignored while a print runs, and no dialog follows it.
    if (!m_lastReceipt || m_reprinting)
        return;
    m_reprinting = true;
    emit receiptChanged();
    printReceipt(*m_lastReceipt, [] {});
}

void StaffDashboardState::saleCompleteClosed()
{
    m_saleCompleteOpen = false;
    keepScannerReady();
}

void StaffDashboardState::keepScannerReady()
{
    // Focus is asked for only with no purchase pending, so scanner keys go to the token field.
    if (!m_sale.pending && !m_tokenFieldHasFocus)
        emit tokenFocusRequested();
}

// ---- Logout ----

void StaffDashboardState::logout()
{
    // The loggedOut signal is sent even when no auth service is available.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit loggedOut();
}

// ---- State ----

double StaffDashboardState::summaryFraction() const
{
    // No required count gives 0. Otherwise the ratio is clamped, for example 3 of 4 gives 0.75 and
    // 7 of 5 gives 1.0.
    if (m_summary.required <= 0)
        return 0;
    return std::clamp(double(m_summary.scanned) / double(m_summary.required), 0.0, 1.0);
}

// The setters below emit only on a real change and then schedule a rebuild.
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

void StaffDashboardState::resetSale(CounterSale::Phase phase)
{
    // The run counter rises first, so each reply captured under the old run is ignored. The queue
    // is then cleared, and the verified and failure flags start again.
    ++m_sale.run;
    setPending(std::nullopt);
    m_queue.reset();
    m_sale.allVerified = false;
    m_sale.failureShown = false;
    setPhase(phase);
    emit checkingItemChanged();
}

void StaffDashboardState::setPhase(CounterSale::Phase phase)
{
    if (m_sale.phase == phase)
        return;
    // The derived flags are read before and after the change, so only those that flip emit.
    const bool wasValidating = validating();
    const bool wasFailed = completionFailed();
    m_sale.phase = phase;
    if (wasValidating != validating())
        emit validatingChanged();
    if (wasFailed != completionFailed())
        emit completionFailedChanged();
    emit phaseChanged();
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
    const bool had = m_sale.pending.has_value();
    m_sale.pending = std::move(pending);
    updateSummary();
    // The pending signals are sent unless the purchase was empty before and after; the summary
    // signal is always sent.
    if (had || m_sale.pending) {
        emit pendingPurchaseChanged();
        emit phaseChanged();
    }
    scheduleRebuild();
}

void StaffDashboardState::updateSummary()
{
    // With no pending purchase, the summary is empty rows and zero counts.
    const VerificationProgress progress = m_sale.pending ? summaryProgress(*m_sale.pending) : VerificationProgress{};
    m_summary = {progress.rows, progress.scanned, progress.required};
    emit summaryChanged();
}
