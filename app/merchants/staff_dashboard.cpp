/*
 * Runs the staff counter. A scanned purchase token is checked with the backend, then each
 * purchased item is scanned and validated. Once all items are verified the sale is completed, a
 * receipt is printed and the sale is exported. m_sale holds the phase and a run number; move
 * applies events and, on a new run, resets the scan queue, request count and summary, while item
 * and completion replies captured under an older run are ignored. The queue hands each code to
 * processItemScan with a finished callback, called directly, after the reply, or when the code's
 * result dialog closes.
 */
#include "staff_dashboard.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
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

#include <algorithm>

using nlohmann::ordered_json;

namespace {

// The one text for a staff session that is gone or that the backend refused.
const QString kSignInAgain = QStringLiteral("❌ Staff session expired. Please sign in again.");

// Title, message and code are always present; itemName only when set, and quantity with
// requiredQuantity only when both are set.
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

// The token entry hands each token to autoValidate. The queue processes codes through
// processItemScan and takes items only while the sale accepts them. Its last callback pumps again
// and checks whether verification can complete.
StaffDashboardState::StaffDashboardState(QObject* parent)
    : StoreBoundState(parent)
    , m_tokenEntry(m_sale, [this](const QString& token) { autoValidate(token); })
    , m_tokens(AppServices::instance().auth())
    , m_itemBackend(kParallelItemRequests, AppServices::instance().settings().backendUrl, &m_tokens,
                    AppServices::instance().settings().backendLimits)
    , m_queue(
          kParallelItemRequests,
          [this](const QString& code, ItemScanQueue::Finished finished) { processItemScan(code, std::move(finished)); },
          [this] { return m_sale.acceptsItems(); },
          [this] {
              pumpItemScanQueue();
              tryCompleteItemVerification();
          })
{
    connect(&m_figures, &TodaysFigures::changed, this, &StaffDashboardState::figuresChanged);
    connect(&m_tokenEntry, &TokenEntry::textSetRequested, this, &StaffDashboardState::tokenTextSetRequested);
    connect(&m_tokenEntry, &TokenEntry::focusRequested, this, &StaffDashboardState::tokenFocusRequested);
    connect(&m_tokenEntry, &TokenEntry::focusReleaseRequested, this, &StaffDashboardState::tokenFocusReleaseRequested);
}

StaffDashboardState::~StaffDashboardState() = default;

void StaffDashboardState::start()
{
    m_tokenEntry.listen();
    // Loading ends on every path of loadStaffInfo, success or failure.
    loadStaffInfo();
    m_figures.follow(storeId());
    PosPrinterService::instance().lookForSavedPrinter();
}

// ---- Store and staff names ----

void StaffDashboardState::loadStaffInfo()
{
    const auto uid = AppServices::instance().signedInUid();
    // Not signed in: loading ends and the names keep their defaults.
    if (!uid) {
        setLoading(false);
        return;
    }
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto storePath = storeRecordPath(storeId());
    const auto staffPath = staffRecordPath(storeId(), *uid);
    // A missing path or Firestore is only logged; the names keep their defaults.
    if (!firestore || !storePath || !staffPath) {
        staffInfoFailed(firestore ? QStringLiteral("the store id is not a record id")
                                  : QStringLiteral("Cloud Firestore is not available"));
        return;
    }
    // The staff record is read only after the store record succeeds, so both snapshots are in hand
    // when staffInfoLoaded runs; either failure ends loading with the names unchanged.
    firestore->getDocument(
        *storePath, this, [this, firestore, staffPath](firebase::Result<firebase::DocumentSnapshot> store) {
            if (!store.ok()) {
                staffInfoFailed(firebaseErrorText(store.error()));
                return;
            }
            firestore->getDocument(*staffPath, this,
                                   [this, store = store.value()](firebase::Result<firebase::DocumentSnapshot> staff) {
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
    // A missing staff record leaves the staff name and online flag as they were, though the store
    // name is still set.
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

// ---- Purchase token ----

void StaffDashboardState::autoValidate(const QString& token)
{
    const QString normalized = normalizeCode(token);
    // Scanner input that normalizes to nothing is ignored without a message.
    if (normalized.isEmpty())
        return;
    const auto uid = AppServices::instance().signedInUid();
    if (!uid) {
        m_tokenEntry.refused(normalized);
        sessionLost();
        return;
    }
    // The token is ignored when the sale's phase does not accept a new token.
    if (!move(CounterSale::Event::TokenSubmitted))
        return;
    setStatus(CounterStatus::Progress, QStringLiteral("⏳ Checking purchase..."));
    // The previous sale's export notice is cleared by the next token.
    if (!m_exportNotice.isEmpty())
        acknowledgeExportNotice();

    PurchaseTokenCheck::run(
        AppServices::instance().backend(), {storeId(), normalized, *uid}, this,
        [this, normalized](const PurchaseTokenCheck::Outcome& outcome) { tokenChecked(normalized, outcome); });
}

void StaffDashboardState::tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome)
{
    if (!outcome.reply) {
        // No usable reply: a refused session shows the sign-in text, and any other failure shows
        // the check's own status.
        validationFailed(token, CounterStatus::Error, outcome.sessionRefused ? kSignInAgain : outcome.status);
        return;
    }
    const auto data = outcome.reply->find("data");
    // A missing or non-object "data" is read as an empty object, leaving fromView to decide.
    const ordered_json view = data != outcome.reply->end() && data->is_object() ? *data : ordered_json::object();
    firebase::Result<std::optional<PendingPurchase>> pending = PendingPurchase::fromView(view, token);
    QString failure;
    if (!pending.ok()) {
        failure = pending.error().message;
    } else if (!pending.value()) {
        validationFailed(token, CounterStatus::Error, QStringLiteral("❌ This purchase has no items"));
        return;
    } else {
        // The token field lets go of focus before the purchase becomes pending and the dialog
        // opens.
        emit m_tokenEntry.focusReleaseRequested();
        m_sale.setPending(std::move(pending.value()));
        move(CounterSale::Event::PurchaseOpened);
        updateSummary();
        setStatus(CounterStatus::Info, QStringLiteral("🔍 Verify every purchased item"));
        // True only when the view confirmed the dialog during the request's emit.
        if (openItemVerification())
            return;
        failure = QStringLiteral("the item verification dialog could not be shown");
    }
    debugLine(QStringLiteral("VALIDATION ERROR => ") + failure);
    // A purchase left pending without its dialog would keep the scanner and the token field
    // from the next shopper.
    setWorking(false);
    // Both a purchase that could not be read and a dialog that did not show end here with the same
    // network error text.
    validationFailed(token, CounterStatus::Error, QStringLiteral("❌ Network error"));
}

void StaffDashboardState::validationFailed(const QString& token, CounterStatus::Kind kind, const QString& status)
{
    m_tokenEntry.refused(token);
    setStatus(kind, status);
    // From Verifying when the dialog could not be shown: the purchase is let go.
    if (!move(CounterSale::Event::TokenRefused))
        move(CounterSale::Event::Abandoned);
}

bool StaffDashboardState::openItemVerification()
{
    setWorking(true);
    // Cleared first so that a flag left from an earlier dialog cannot count; the view's handler
    // must call itemVerificationShown during the emit for this to return true.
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
    // Closing the dialog ends the working state.
    setWorking(false);
}

// ---- Item verification ----

void StaffDashboardState::enqueueItemScan(const QString& code)
{
    const QString normalized = normalizeCode(code);
    // Codes scanned while no purchase accepts items are dropped, not queued for later.
    if (normalized.isEmpty() || !m_sale.acceptsItems())
        return;
    m_queue.enqueue(normalized);
    pumpItemScanQueue();
}

void StaffDashboardState::pumpItemScanQueue()
{
    if (!m_sale.acceptsItems())
        return;
    m_queue.pump();
    // Pumping may have emptied the queue, so completion is checked again.
    tryCompleteItemVerification();
}

void StaffDashboardState::processItemScan(const QString& code, ItemScanQueue::Finished finished)
{
    const auto uid = AppServices::instance().signedInUid();
    if (!uid)
        sessionLost();
    // Each early return in this method calls finished, either directly or when its dialog closes.
    if (!m_sale.pending() || !uid) {
        finished();
        return;
    }
    const auto session = m_sale.pending()->sessionId();
    if (!session) {
        showItemResult(missingSessionDialog(code), std::move(finished));
        return;
    }
    const QString normalized = normalizeCode(code);
    if (normalized.isEmpty()) {
        finished();
        return;
    }
    // Counts requests on their way; a stale reply does not decrement it, since move has already
    // reset it to zero for the new run.
    ++m_itemRequests;
    const std::string barcode = normalized.toStdString();
    // The barcode is sent both as the barcode and as the product name.
    m_itemBackend.send(
        "items_validation",
        {{"storeId", storeId().toStdString()},
         {"staffUid", uid->toStdString()},
         {"verificationSessionId", session->toStdString()},
         {"barcode", barcode},
         {"productName", barcode}},
        this, [this, normalized, run = m_sale.run(), finished = std::move(finished)](const BackendReply& reply) {
            // A reply for a purchase that is no longer pending changes nothing.
            if (run != m_sale.run())
                return;
            --m_itemRequests;
            emit checkingItemChanged();
            itemReplied(normalized, reply, finished);
        });
    // The view follows once the request is on its way: its bindings would hold the request back.
    setWorking(true);
    setStatus(CounterStatus::Progress, QStringLiteral("⏳ Verifying item..."));
    emit checkingItemChanged();
}

void StaffDashboardState::itemReplied(const QString& code, const BackendReply& reply, ItemScanQueue::Finished finished)
{
    if (reply.arrived()) {
        debugLine(QStringLiteral("ITEM VALIDATION STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("ITEM VALIDATION BODY => ") + QString::fromUtf8(reply.body));
    }
    // Working ends on every reply, whatever its outcome.
    setWorking(false);
    if (reply.status == BackendReply::kSessionRefused) {
        // The code is not counted; the purchase stays as it is for after the new sign-in.
        sessionLost();
        finished();
        return;
    }
    // The pending purchase's items let the reader match the code; with no pending purchase a null
    // JSON value is passed.
    const ordered_json items = m_sale.pending() ? m_sale.pending()->items() : ordered_json();
    const ItemValidationResult result = readItemValidationReply(reply, items, code);
    if (result.kind == ItemValidationResult::Kind::Failed)
        debugLine(QStringLiteral("ITEM VALIDATION ERROR => ") + result.error);
    setStatus(result.kind == ItemValidationResult::Kind::Accepted ? CounterStatus::Success : CounterStatus::Error,
              result.status);
    if (result.dialog) {
        // A result shown as a dialog holds the queue until it is closed, and skips the counts,
        // revision and all-verified update.
        showItemResult(*result.dialog, std::move(finished));
        return;
    }
    // The summary is refreshed only when applyCounts returns true.
    if (result.matchedItem && m_sale.pending() &&
        m_sale.pending()->applyCounts(*result.matchedItem, result.scanned, result.required))
        updateSummary();
    // The revision rises on every reply that reaches here, accepted or not.
    ++m_scanRevision;
    emit scanRevisionChanged();
    if (result.allItemsVerified)
        m_sale.setAllVerified();
    // This request still counts as running: the completion waits until it has finished.
    tryCompleteItemVerification();
    finished();
}

void StaffDashboardState::showItemResult(const ItemResultDialog& dialog, ItemScanQueue::Finished closed)
{
    // Ids start at 1 and rise by one per dialog; the closed callback waits under that id for
    // closeItemResult.
    const int id = ++m_lastResultId;
    m_openResults.emplace(id, std::move(closed));
    emit itemResultRequested(id, dialogModel(dialog));
}

void StaffDashboardState::closeItemResult(int id)
{
    // take removes the entry, so closing the same id twice calls the callback only once.
    const ItemScanQueue::Finished closed = m_openResults.take(id);
    if (closed)
        closed();
}

void StaffDashboardState::tryCompleteItemVerification()
{
    // Completion waits while Verifying, or after a failed completion that can be retried. It then
    // needs a pending purchase with all items verified, an empty queue and no request running.
    const bool waiting = m_sale.phase() == CounterPhase::Verifying || m_sale.canRetry();
    if (!waiting || !m_sale.pending() || !m_sale.allVerified() || !m_queue.isEmpty() || m_queue.running() != 0)
        return;
    completeItemVerification();
}

// ---- Sale completion ----

void StaffDashboardState::completeItemVerification()
{
    // Emitted before the checks below, so it goes out even when completion does not start.
    emit saleCompletionStarted();
    const auto uid = AppServices::instance().signedInUid();
    const auto session = m_sale.pending() ? m_sale.pending()->sessionId() : std::nullopt;
    // Without them later scans must not be dropped as if a completion were running.
    if (!uid)
        sessionLost();
    if (!uid || !session || !move(CounterSale::Event::CompletionStarted))
        return;
    setWorking(true);
    setStatus(CounterStatus::Progress, QStringLiteral("⏳ Completing sale..."));
    // The completion wait runs from sending until the reply, when completionReplied stops it.
    m_completionWait.start();
    AppServices::instance().backend().send("complete_items_validation",
                                           {{"storeId", storeId().toStdString()},
                                            {"staffUid", uid->toStdString()},
                                            {"verificationSessionId", session->toStdString()}},
                                           this, [this, run = m_sale.run()](const BackendReply& reply) {
                                               // A reply that comes after the run has changed, e.g.
                                               // after the purchase was abandoned, is ignored.
                                               if (run == m_sale.run())
                                                   completionReplied(reply);
                                           });
}

void StaffDashboardState::completionReplied(const BackendReply& reply)
{
    if (reply.arrived()) {
        debugLine(QStringLiteral("COMPLETE SALE STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("COMPLETE SALE BODY => ") + QString::fromUtf8(reply.body));
    }
    m_completionWait.stop();
    const SaleCompletionReply read = readSaleCompletionReply(reply);
    if (read.error) {
        // A refused session replaces the reader's error with the sign-in text.
        completionFailedWith(reply.status == BackendReply::kSessionRefused ? kSignInAgain : *read.error);
        return;
    }
    const ordered_json data =
        receiptData(m_sale.pending() ? m_sale.pending()->json() : ordered_json::object(), read.data);
    const SaleReceipt receipt = saleReceipt(data, m_staffName, m_storeName, QDateTime::currentDateTime());

    move(CounterSale::Event::SaleCompleted);
    setWorking(false);
    // The token field is emptied and the scanner reset before the verification dialog is asked to
    // close.
    emit tokenTextSetRequested(QString());
    setStatus(CounterStatus::Success, QStringLiteral("✅ Sale completed successfully"));
    m_tokenEntry.resetScanner();
    emit itemVerificationCloseRequested();

    // The export runs alongside printing; its failure shows only as a notice, not as a failed
    // sale.
    exportTallyvane(read.exportBlock, AppServices::instance().settings().tallyvaneDropFolder, this,
                    [this](const TallyvaneOutcome& outcome) { exportEnded(outcome.failure); });
    // Printed or not, the sale is complete.
    m_receipt.print(receipt, [this] { emit saleCompleteRequested(); });
}

void StaffDashboardState::exportEnded(const std::optional<QString>& failure)
{
    if (!failure)
        return;
    // E.g. a failure "disk full" gives "This sale is not in the back office yet: disk full."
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
    setStatus(CounterStatus::Error, kSignInAgain);
}

void StaffDashboardState::completionFailedWith(const QString& error)
{
    debugLine(QStringLiteral("COMPLETE SALE ERROR => ") + error);
    QString shown = error;
    // The first "Exception: " is cut and the error mark is added once: "Exception: timed out"
    // shows as the mark followed by "timed out".
    if (const auto at = shown.indexOf(QStringLiteral("Exception: ")); at >= 0)
        shown.remove(at, QStringLiteral("Exception: ").size());
    if (!shown.startsWith(QStringLiteral("❌ ")))
        shown.prepend(QStringLiteral("❌ "));
    setWorking(false);
    setStatus(CounterStatus::Error, shown);
    move(CounterSale::Event::CompletionFailed);
    // Closing the dialog applies FailureSeen only if the run is still the same.
    showItemResult({QStringLiteral("SALE NOT COMPLETED"),
                    QStringLiteral("All items were verified, but the sale could not be completed.\n\n"
                                   "Please do not rescan the items. Try completing the sale again."),
                    QString(), std::nullopt, std::nullopt, std::nullopt},
                   [this, run = m_sale.run()] {
                       if (run == m_sale.run())
                           move(CounterSale::Event::FailureSeen);
                   });
}

void StaffDashboardState::retryCompletion()
{
    // Does nothing unless the sale can retry.
    if (m_sale.canRetry())
        tryCompleteItemVerification();
}

void StaffDashboardState::abandonPurchase()
{
    // Replies still on their way belong to the abandoned purchase.
    if (!move(CounterSale::Event::Abandoned))
        return;
    emit tokenTextSetRequested(QString());
    emit itemVerificationCloseRequested();
    keepScannerReady();
}

void StaffDashboardState::saleCompleteClosed()
{
    move(CounterSale::Event::SaleCompleteClosed);
    keepScannerReady();
}

void StaffDashboardState::keepScannerReady()
{
    m_tokenEntry.keepReady();
}

// ---- Logout ----

void StaffDashboardState::logout()
{
    // Sign-in is requested even when there is no auth service to sign out of.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit signInRequested();
}

// ---- State ----

double StaffDashboardState::summaryFraction() const
{
    if (m_summary.required <= 0)
        return 0;
    // E.g. 3 of 4 scanned gives 0.75, 5 of 4 is clamped to 1.0, and nothing required gives 0.
    return std::clamp(double(m_summary.scanned) / double(m_summary.required), 0.0, 1.0);
}

void StaffDashboardState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void StaffDashboardState::setStatus(CounterStatus::Kind kind, const QString& message)
{
    // Emits when either the text or the kind changes.
    if (m_statusMessage == message && m_statusKind == kind)
        return;
    m_statusMessage = message;
    m_statusKind = kind;
    emit statusMessageChanged();
}

bool StaffDashboardState::move(CounterSale::Event event)
{
    // The run before the event tells whether it started a new run; if so, the old purchase's
    // queue, request count and summary are reset.
    const quint64 run = m_sale.run();
    if (!m_sale.apply(event))
        return false;
    if (run != m_sale.run()) {
        m_queue.reset();
        m_itemRequests = 0;
        updateSummary();
        emit checkingItemChanged();
    }
    // phaseChanged is emitted for every accepted event; a refused event emits nothing and returns
    // false.
    emit phaseChanged();
    return true;
}

void StaffDashboardState::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}

void StaffDashboardState::updateSummary()
{
    // With no pending purchase the summary falls back to a default-built progress.
    const VerificationProgress progress = m_sale.pending() ? m_sale.pending()->summary() : VerificationProgress{};
    m_summary = {progress.rows, progress.scanned, progress.required};
    emit summaryChanged();
}
