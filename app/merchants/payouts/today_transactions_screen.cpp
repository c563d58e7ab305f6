/*
 * Backs the QML screen that lists what the signed-in staff member sold at this store today and
 * sends the payout request. loadData reads the store document and then the staff document, and
 * then calls followPurchases. That listens to today's purchases through a PayoutSummaryReducer and
 * fills m_summary and m_rows from each summary. A payout runs through confirmPayout, submitPayout
 * and the shared PayoutRequests, whose resultReady brings the result dialog back here, and
 * payoutDialogClosed frees the request. m_submitting stays true from submit until the dialog is
 * closed, and reads that fail are tried again on a timer.
 */
#include "today_transactions_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "exception_text.h"
#include "firebase_error_text.h"
#include "json_text.h"
#include "naira_format.h"
#include "payout_requests.h"
#include "payout_summary_reducer.h"
#include "purchase_record.h"
#include "store_records.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace {

// A read that failed is tried again after this long, until one succeeds.
constexpr int kRetryMs = 5000;

// A summary row as a row of the list, keyed by its product name.
firebase::DocumentSnapshot rowDocument(const PayoutRow& row)
{
    // Summary rows are already merged by name, so no two list rows share this id.
    return firebase::DocumentSnapshot::existing(row.name, {{QStringLiteral("name"), row.name},
                                                           {QStringLiteral("qty"), row.qty},
                                                           {QStringLiteral("barcode"), row.barcode},
                                                           {QStringLiteral("unitPrice"), row.unitPrice},
                                                           {QStringLiteral("total"), row.total}});
}

QVariantMap rowCells(const firebase::DocumentSnapshot& row)
{
    return {{QStringLiteral("name"), row.value(QStringLiteral("name"))},
            {QStringLiteral("qty"), row.value(QStringLiteral("qty"))},
            {QStringLiteral("barcode"), row.value(QStringLiteral("barcode"))},
            {QStringLiteral("unitPrice"), groupedAmount(row.value(QStringLiteral("unitPrice")).toDouble(), 2)},
            {QStringLiteral("total"), groupedAmount(row.value(QStringLiteral("total")).toDouble(), 2)}};
}

} // namespace

TodayTransactionsScreenState::TodayTransactionsScreenState(QObject* parent)
    : StoreBoundState(parent)
    , m_rows(new LiveListModel({QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("barcode"),
                                QStringLiteral("unitPrice"), QStringLiteral("total")},
                               rowCells, this))
{
    connect(&PayoutRequests::instance(), &PayoutRequests::resultReady, this,
            [this](const QString& store, const QString& staffId) {
                // Every open screen receives this signal; only the one showing the same store and
                // the signed-in staff member reacts. m_uid stays empty until loadData sets it.
                if (store == storeId() && staffId == m_uid)
                    showPayoutResult();
            });
}

TodayTransactionsScreenState::~TodayTransactionsScreenState() = default;

QString TodayTransactionsScreenState::itemsTotalText() const
{
    return groupedAmount(m_summary.itemsTotal, 2);
}

// ---- Loading ----

void TodayTransactionsScreenState::loadData()
{
    firebase::Auth* auth = AppServices::instance().auth();
    // A missing auth service and a missing signed-in user both count as no user.
    const auto user = auth ? auth->currentUser() : std::nullopt;
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!user || !firestore) {
        // Without a user or Firestore a later attempt would fare no better, so no retry is
        // scheduled.
        loadFailed(exceptionText(QStringLiteral("No user is signed in")), Retry::No);
        return;
    }
    // m_uid is set before the reads, so a resultReady that arrives during loading already matches
    // this screen.
    m_uid = user->uid;
    // A request sent from an earlier visit of this screen still covers today's sales.
    if (PayoutRequests::instance().busy(storeId(), m_uid)) {
        // Keeps the submit controls off while the earlier request is under way or its result is
        // still unclosed.
        setSubmitting(true);
        // Once the screen is up, the dialog with it.
        QMetaObject::invokeMethod(this, &TodayTransactionsScreenState::showPayoutResult, Qt::QueuedConnection);
    }
    const auto storePath = storeRecordPath(storeId());
    const auto staffPath = staffRecordPath(storeId(), user->uid);
    if (!storePath || !staffPath) {
        // An id that yields no path will not change on a retry.
        loadFailed(exceptionText(QStringLiteral("\"%1\" is not a store id").arg(storeId())), Retry::No);
        return;
    }
    firestore->getDocument(
        *storePath, this,
        [this, firestore, staffPath, uid = user->uid](firebase::Result<firebase::DocumentSnapshot> store) {
            if (!store.ok()) {
                loadFailed(firebaseErrorText(store.error()), Retry::Later);
                return;
            }
            // A missing store name stays empty, while a missing staff name or email falls back to
            // "Staff" or "Email".
            m_storeName = variantAsText(store.value().value(QStringLiteral("name"))).value_or(QString());
            emit namesChanged();
            // The staff read starts only after the store read succeeds. A failure in either one
            // reruns the whole of loadData after the retry delay.
            firestore->getDocument(*staffPath, this, [this, uid](firebase::Result<firebase::DocumentSnapshot> staff) {
                if (!staff.ok()) {
                    loadFailed(firebaseErrorText(staff.error()), Retry::Later);
                    return;
                }
                m_staffName =
                    variantAsText(staff.value().value(QStringLiteral("name"))).value_or(QStringLiteral("Staff"));
                m_staffEmail =
                    variantAsText(staff.value().value(QStringLiteral("email"))).value_or(QStringLiteral("Email"));
                emit namesChanged();
                followPurchases(uid);
            });
        });
}

void TodayTransactionsScreenState::loadFailed(const QString& error, Retry retry)
{
    debugLine(QStringLiteral("LOAD ERROR: ") + error);
    m_problem = QStringLiteral("Today's sales could not be loaded: ") + error;
    if (retry == Retry::Later) {
        m_problem += QStringLiteral("\nTrying again shortly.");
        // The retry calls loadData in full: both documents are read again and followPurchases
        // replaces m_purchases.
        QTimer::singleShot(kRetryMs, this, &TodayTransactionsScreenState::loadData);
    }
    // Loading also ends on failure; problem and loaded tell the screen how it ended.
    m_loading = false;
    emit loadingChanged();
}

void TodayTransactionsScreenState::followPurchases(const QString& uid)
{
    // Fixed once: a screen left open past midnight keeps counting from the previous one.
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    // Descending gives the newest-first order that the reducer's choice of unit price and barcode
    // relies on.
    const auto query = staffSalesSince(storeId(), uid, today, firebase::Query::Direction::Descending);
    if (!query) {
        loadFailed(exceptionText(QStringLiteral("\"%1\" is not a store id").arg(storeId())), Retry::No);
        return;
    }
    // Summed on the stream's thread from the changes.
    m_purchases = AppServices::instance().firestore()->listenToQuery(
        *query, PayoutSummaryReducer(query->sortKeys()), [this](firebase::Result<PayoutSummary> summary) {
            // A failure after the first result keeps what is shown.
            if (!summary.ok()) {
                if (!m_loaded)
                    loadFailed(firebaseErrorText(summary.error()), Retry::Later);
                return;
            }
            // Each summary rebuilds the list's rows from scratch and hands them to setRows.
            m_summary = std::move(summary.value());
            QList<firebase::DocumentSnapshot> rows;
            rows.reserve(m_summary.rows.size());
            for (const PayoutRow& row : m_summary.rows)
                rows.append(rowDocument(row));
            m_rows->setRows(rows);
            emit summaryChanged();
            // m_loaded is set only here, and it is what lets confirmPayout and submitPayout go
            // ahead.
            m_loaded = true;
            m_loading = false;
            m_problem.clear();
            emit loadingChanged();
        });
}

// ---- Payout request ----

void TodayTransactionsScreenState::confirmPayout()
{
    // Ignored while a request is out or before the first summary; the amount quoted is
    // itemsTotalText at this moment.
    if (m_submitting || !m_loaded)
        return;
    emit payoutConfirmationRequested(QStringLiteral("You are about to submit a payout request for ₦") +
                                     itemsTotalText() + QStringLiteral(".\n\nDo you want to continue?"));
}

void TodayTransactionsScreenState::submitPayout()
{
    // Checked again, because the state can change between the confirmation and the user's answer.
    if (m_submitting || !m_loaded)
        return;
    // Set before any failure path, so even the "no user" dialog leaves submitting on until
    // payoutDialogClosed clears it.
    setSubmitting(true);
    firebase::Auth* auth = AppServices::instance().auth();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    if (!user) {
        showPayoutDialog(Notice::Error, QStringLiteral("Error"), exceptionText(QStringLiteral("No user is signed in")));
        return;
    }
    // submit builds the request values from m_summary at once, so the request carries the summary
    // exactly as shown now.
    const PayoutRequester requester{storeId(), m_storeName, user->uid, m_staffName, m_staffEmail};
    // false means this staff member has a request under way or unclosed. An unclosed result is
    // shown now, and one still under way arrives later through resultReady.
    if (!PayoutRequests::instance().submit(requester, m_summary))
        showPayoutResult();
}

void TodayTransactionsScreenState::showPayoutResult()
{
    // Shows nothing while the request has no result yet.
    if (const auto result = PayoutRequests::instance().result(storeId(), m_uid))
        showPayoutDialog(result->kind, result->title, result->message);
}

void TodayTransactionsScreenState::showPayoutDialog(Notice::Kind kind, const QString& title, const QString& message)
{
    emit payoutResultRequested(kind, title, message);
}

void TodayTransactionsScreenState::payoutDialogClosed()
{
    // resultClosed erases only a finished request, so closing the "no user" dialog leaves any
    // request under way alone, while submitting is cleared either way.
    PayoutRequests::instance().resultClosed(storeId(), m_uid);
    setSubmitting(false);
}

void TodayTransactionsScreenState::copyBarcode(const QString& barcode)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(barcode);
    // The notice is shown even when no clipboard is available.
    tell(Notice::Success, QStringLiteral("Barcode copied"));
}

void TodayTransactionsScreenState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}
