/*
 * Drives a counter sale from the token to the receipt. Token entry hands a token to autoValidate,
 * which checks it with PurchaseTokenCheck. An accepted token becomes a PendingPurchase in m_sale
 * and opens the verification phase. Item checks report counts and queue moves; once every item is
 * verified and no check is still open, the backend is asked to complete the session, and the
 * receipt is printed and the sale exported. Every phase change goes through move(). When the
 * sale's run number changes, move() resets the item checks and the summary. Replies capture the
 * run, so those from an earlier run are ignored.
 */
#include "staff_dashboard.h"

#include "app_services.h"
#include "debug_output.h"
#include "item_codes.h"
#include "pending_purchase.h"
#include "pos_printer_service.h"
#include "purchase_record.h"
#include "sale_completion.h"
#include "tallyvane_export.h"

#include <firebase/auth.h>

#include <algorithm>

using nlohmann::ordered_json;

namespace {

// The one text for a staff session that is gone or that the backend refused.
const QString kSignInAgain = QStringLiteral("❌ Staff session expired. Please sign in again.");

} // namespace

StaffDashboardState::StaffDashboardState(QObject* parent)
    : StoreBoundState(parent)
    , m_tokenEntry(m_sale, [this](const QString& token) { autoValidate(token); })
    , m_tokens(AppServices::instance().auth())
    , m_itemBackend(ItemChecks::kParallelRequests, AppServices::instance().settings().backendUrl, &m_tokens,
                    AppServices::instance().settings().backendLimits)
    , m_itemChecks(m_sale, {[] { return AppServices::instance().signedInUid(); },
                            [this](const ActionValues& values, QObject* context, BackendClient::Done done) {
                                // Item checks are sent through their own client, sized for
                                // ItemChecks::kParallelRequests requests, not through the shared
                                // backend that the token check and the completion use.
                                m_itemBackend.send("items_validation", values, context, std::move(done));
                            }})
{
    connect(&m_itemChecks, &ItemChecks::statusReported, this, &StaffDashboardState::setStatus);
    connect(&m_itemChecks, &ItemChecks::sessionLost, this, &StaffDashboardState::sessionLost);
    connect(&m_itemChecks, &ItemChecks::countsChanged, this, &StaffDashboardState::updateSummary);
    connect(&m_itemChecks, &ItemChecks::revisionChanged, this, &StaffDashboardState::scanRevisionChanged);
    // Each queue movement may start completion, so the sale completes once the last pending check
    // has been answered.
    connect(&m_itemChecks, &ItemChecks::queueMoved, this, &StaffDashboardState::tryCompleteItemVerification);
    connect(&m_itemChecks, &ItemChecks::checkingChanged, this, &StaffDashboardState::workingChanged);
    connect(&m_itemChecks, &ItemChecks::answeredChanged, this, &StaffDashboardState::workingChanged);
    connect(this, &StaffDashboardState::phaseChanged, this, &StaffDashboardState::workingChanged);
    connect(&m_tokenEntry, &TokenEntry::textSetRequested, this, &StaffDashboardState::tokenTextSetRequested);
    connect(&m_tokenEntry, &TokenEntry::focusRequested, this, &StaffDashboardState::tokenFocusRequested);
    connect(&m_tokenEntry, &TokenEntry::focusReleaseRequested, this, &StaffDashboardState::tokenFocusReleaseRequested);
}

StaffDashboardState::~StaffDashboardState() = default;

void StaffDashboardState::start()
{
    m_tokenEntry.listen();
    m_itemChecks.setStoreId(storeId());
    m_staff.load(storeId());
    m_figures.follow(storeId());
    PosPrinterService::instance().lookForSavedPrinter();
}

// ---- Purchase token ----

void StaffDashboardState::autoValidate(const QString& token)
{
    // A token that normalises to empty is ignored with no status.
    const QString normalized = normalizeCode(token);
    if (normalized.isEmpty())
        return;
    const auto uid = AppServices::instance().signedInUid();
    // With no signed-in staff, the token is refused and the status asks for a new sign-in; the
    // phase is left unchanged.
    if (!uid) {
        m_tokenEntry.refused(normalized);
        sessionLost();
        return;
    }
    // When the phase does not accept a token, for example while another token is being checked,
    // the token is dropped without a status.
    if (!move(CounterSale::Event::TokenSubmitted))
        return;
    setStatus(StatusLine::Progress, QStringLiteral("⏳ Checking purchase..."));
    // Submitting a new token clears any export notice left by the previous sale.
    if (!m_exportNotice.isEmpty())
        acknowledgeExportNotice();

    PurchaseTokenCheck::run(
        AppServices::instance().backend(), {storeId(), normalized, *uid}, this,
        [this, normalized](const PurchaseTokenCheck::Outcome& outcome) { tokenChecked(normalized, outcome); });
}

void StaffDashboardState::tokenChecked(const QString& token, const PurchaseTokenCheck::Outcome& outcome)
{
    if (!outcome.reply) {
        // A refused session always shows the sign-in text rather than the check's own status.
        validationFailed(token, StatusLine::Error, outcome.sessionRefused ? kSignInAgain : outcome.status);
        return;
    }
    const auto data = outcome.reply->find("data");
    // A reply with no data object becomes an empty view, which ends as "This purchase has no
    // items".
    const ordered_json view = data != outcome.reply->end() && data->is_object() ? *data : ordered_json::object();
    firebase::Result<std::optional<PendingPurchase>> pending = PendingPurchase::fromView(view, token);
    QString failure;
    if (!pending.ok()) {
        // An item that is not an object only reaches the debug output; the cashier sees the
        // network error.
        failure = pending.error().message;
    } else if (!pending.value()) {
        validationFailed(token, StatusLine::Error, QStringLiteral("❌ This purchase has no items"));
        return;
    } else {
        emit m_tokenEntry.focusReleaseRequested();
        m_sale.setPending(std::move(pending.value()));
        updateSummary();
        setStatus(StatusLine::Info, QStringLiteral("🔍 Verify every purchased item"));
        // The view shows the dialog as the phase asks, and says so at once.
        move(CounterSale::Event::PurchaseOpened);
        // move emits phaseChanged, and the view shows the dialog as soon as it receives it;
        // showing it calls itemVerificationShown, which moves the phase past Opening. A phase
        // still at Opening therefore means no dialog was shown.
        if (m_sale.phase() != CounterPhase::Opening)
            return;
        failure = QStringLiteral("the item verification dialog could not be shown");
    }
    debugLine(QStringLiteral("VALIDATION ERROR => ") + failure);
    // A purchase left pending without its dialog would keep the scanner and the token field
    // from the next shopper.
    validationFailed(token, StatusLine::Error, QStringLiteral("❌ Network error"));
}

void StaffDashboardState::validationFailed(const QString& token, StatusLine::Kind kind, const QString& status)
{
    m_tokenEntry.refused(token);
    setStatus(kind, status);
    move(CounterSale::Event::TokenRefused);
}

void StaffDashboardState::itemVerificationShown()
{
    move(CounterSale::Event::DialogShown);
}

// ---- Item verification ----

void StaffDashboardState::tryCompleteItemVerification()
{
    // Completion may start while verifying, or again after a failed completion that can be
    // retried.
    const bool waiting = m_sale.phase() == CounterPhase::Verifying || m_sale.canRetry();
    // It also needs a pending purchase, every item verified and every item check settled.
    if (!waiting || !m_sale.pending() || !m_sale.allVerified() || !m_itemChecks.settled())
        return;
    completeItemVerification();
}

// ---- Sale completion ----

void StaffDashboardState::completeItemVerification()
{
    emit saleCompletionStarted();
    const auto uid = AppServices::instance().signedInUid();
    const auto session = m_sale.pending() ? m_sale.pending()->sessionId() : std::nullopt;
    // Without them later scans must not be dropped as if a completion were running.
    if (!uid)
        sessionLost();
    // A pending purchase without a session id returns here with no status change.
    if (!uid || !session || !move(CounterSale::Event::CompletionStarted))
        return;
    setStatus(StatusLine::Progress, QStringLiteral("⏳ Completing sale..."));
    m_completionWait.start();
    AppServices::instance().backend().send("complete_items_validation",
                                           {{"storeId", storeId().toStdString()},
                                            {"staffUid", uid->toStdString()},
                                            {"verificationSessionId", session->toStdString()}},
                                           this, [this, run = m_sale.run()](const BackendReply& reply) {
                                               // A reply that arrives after the sale moved on to
                                               // another run is dropped.
                                               if (run == m_sale.run())
                                                   completionReplied(reply);
                                           });
}

void StaffDashboardState::completionReplied(const BackendReply& reply)
{
    // Only replies that arrived are logged here; transport failures reach readSaleCompletionReply
    // like any other reply.
    if (reply.arrived()) {
        debugLine(QStringLiteral("COMPLETE SALE STATUS => %1").arg(reply.status));
        debugLine(QStringLiteral("COMPLETE SALE BODY => ") + QString::fromUtf8(reply.body));
    }
    m_completionWait.stop();
    const SaleCompletionReply read = readSaleCompletionReply(reply);
    if (read.error) {
        // The counter's own failures show without their "Exception: ", so as the error itself.
        const bool refused = reply.status == BackendReply::kSessionRefused;
        // For example, a 401 shows the sign-in text as both the error and the status. Any other
        // error "X" is logged as "X" and shown as "❌ X".
        completionFailedWith(refused ? kSignInAgain : *read.error,
                             refused ? kSignInAgain : QStringLiteral("❌ ") + *read.error);
        return;
    }
    const ordered_json data =
        receiptData(m_sale.pending() ? m_sale.pending()->json() : ordered_json::object(), read.data);
    const SaleReceipt receipt =
        saleReceipt(data, m_staff.staffName(), m_staff.storeName(), QDateTime::currentDateTime());

    // Completed closes the verification dialog.
    move(CounterSale::Event::SaleCompleted);
    emit tokenTextSetRequested(QString());
    setStatus(StatusLine::Success, QStringLiteral("✅ Sale completed successfully"));
    m_tokenEntry.resetScanner();

    // A failed export does not undo the sale; it only leaves a notice.
    exportTallyvane(read.exportBlock, AppServices::instance().settings().tallyvaneDropFolder, this,
                    [this](const TallyvaneOutcome& outcome) { exportEnded(outcome.failure); });
    // Printed or not, the sale is complete.
    m_receipt.print(receipt, [this] { emit saleCompleteRequested(); });
}

void StaffDashboardState::exportEnded(const std::optional<QString>& failure)
{
    if (!failure)
        return;
    // For example, a failure "folder missing" gives "This sale is not in the back office yet:
    // folder missing."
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
    setStatus(StatusLine::Error, kSignInAgain);
}

void StaffDashboardState::completionFailedWith(const QString& error, const QString& status)
{
    debugLine(QStringLiteral("COMPLETE SALE ERROR => ") + error);
    setStatus(StatusLine::Error, status);
    move(CounterSale::Event::CompletionFailed);
    m_itemChecks.showResult({QStringLiteral("SALE NOT COMPLETED"),
                             QStringLiteral("All items were verified, but the sale could not be completed.\n\n"
                                            "Please do not rescan the items. Try completing the sale again."),
                             QString(), std::nullopt, std::nullopt, std::nullopt},
                            [this, run = m_sale.run()] {
                                // FailureSeen is applied when the result dialog is dismissed, but
                                // only if the sale is still in the run that failed.
                                if (run == m_sale.run())
                                    move(CounterSale::Event::FailureSeen);
                            });
}

void StaffDashboardState::retryCompletion()
{
    // A retry is ignored unless the sale is in a phase that allows one.
    if (m_sale.canRetry())
        tryCompleteItemVerification();
}

void StaffDashboardState::abandonPurchase()
{
    // Replies still on their way belong to the abandoned purchase.
    if (!move(CounterSale::Event::Abandoned))
        return;
    // The line asked for the items of the purchase just let go.
    setStatus(StatusLine::Info, QStringLiteral("Purchase abandoned: ready for the next token"));
    emit tokenTextSetRequested(QString());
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
    // Without an auth service there is nothing to sign out of, but the sign-in screen is still
    // requested.
    if (firebase::Auth* auth = AppServices::instance().auth())
        auth->signOut();
    emit signInRequested();
}

// ---- State ----

double StaffDashboardState::summaryFraction() const
{
    // A required count of 0 or less gives 0, which avoids a division by zero.
    if (m_summary.required <= 0)
        return 0;
    // For example, 3 of 4 gives 0.75, and 5 of 4 is clamped to 1.
    return std::clamp(double(m_summary.scanned) / double(m_summary.required), 0.0, 1.0);
}

void StaffDashboardState::setStatus(StatusLine::Kind kind, const QString& message)
{
    // An unchanged kind and message emit nothing.
    if (m_statusMessage == message && m_statusKind == kind)
        return;
    m_statusMessage = message;
    m_statusKind = kind;
    emit statusMessageChanged();
}

bool StaffDashboardState::move(CounterSale::Event event)
{
    // The run is read before the event is applied. A different run afterwards means the sale moved
    // to another run, so the item checks are reset and the summary recomputed before phaseChanged.
    const quint64 run = m_sale.run();
    if (!m_sale.apply(event))
        return false;
    if (run != m_sale.run()) {
        m_itemChecks.reset();
        updateSummary();
    }
    emit phaseChanged();
    return true;
}

void StaffDashboardState::updateSummary()
{
    // With no pending purchase, the summary falls to zero rows and zero counts.
    const VerificationProgress progress = m_sale.pending() ? m_sale.pending()->summary() : VerificationProgress{};
    m_summary = {progress.rows, progress.scanned, progress.required};
    emit summaryChanged();
}
