/*
 * Loads the store's name and the signed-in staff member's name and email, then listens to that
 * staff member's sales since the start of today and turns each snapshot into numbered payout rows
 * and an items total for the screen. Each load step runs only after the previous read has
 * succeeded: store document, then staff document, then the sales listener. Any failure goes to
 * loadFailed. A payout request holds m_submitting from submitPayout until payoutDialogClosed, so
 * only one can be in flight. Every outcome of a request, including saving its CSV, ends in
 * payoutDialogShown.
 */
#include "today_transactions_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "json_text.h"
#include "naira_format.h"
#include "payout_reply.h"
#include "purchase_record.h"
#include "safe_file.h"
#include "store_records.h"

#include <firebase/auth.h>
#include <firebase/firestore.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

TodayTransactionsScreenState::TodayTransactionsScreenState(QObject* parent)
    : StoreBoundState(parent)
{
}

TodayTransactionsScreenState::~TodayTransactionsScreenState() = default;

QVariantList TodayTransactionsScreenState::rows() const
{
    QVariantList rows;
    int position = 0;
    for (const PayoutRow& row : m_summary.rows) {
        // Position is pre-incremented, so it counts from 1: three rows are numbered 1, 2 and 3.
        rows.append(QVariantMap{{QStringLiteral("position"), ++position},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("qty"), row.qty},
                                {QStringLiteral("barcode"), row.barcode},
                                {QStringLiteral("unitPrice"), groupedAmount(row.unitPrice, 2)},
                                {QStringLiteral("total"), groupedAmount(row.total, 2)}});
    }
    return rows;
}

QString TodayTransactionsScreenState::itemsTotalText() const
{
    return groupedAmount(m_summary.itemsTotal, 2);
}

// ---- Loading ----

void TodayTransactionsScreenState::start()
{
    firebase::Auth* auth = AppServices::instance().auth();
    // auth may be null and currentUser may be empty; either case gives an empty user.
    const auto user = auth ? auth->currentUser() : std::nullopt;
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!user || !firestore) {
        loadFailed(QStringLiteral("Exception: No user is signed in"));
        return;
    }
    const auto storePath = storeRecordPath(storeId());
    const auto staffPath = staffRecordPath(storeId(), user->uid);
    // The path helpers return nothing for a store id they reject, and the message quotes that id.
    if (!storePath || !staffPath) {
        loadFailed(QStringLiteral("Exception: \"%1\" is not a store id").arg(storeId()));
        return;
    }
    // firestore and staffPath are captured by value because start() has returned by the time this
    // callback runs.
    firestore->getDocument(*storePath, this, [this, firestore, staffPath, uid = user->uid](
                                                 firebase::Result<firebase::DocumentSnapshot> store) {
        if (!store.ok()) {
            loadFailed(firebaseErrorText(store.error()));
            return;
        }
        // A store without a readable name leaves the name empty, while the staff fields below fall
        // back to "Staff" and "Email".
        m_storeName = variantAsText(store.value().value(QStringLiteral("name"))).value_or(QString());
        emit namesChanged();
        // Nested so that the sales listener starts only after both names are known, since the
        // payout requester uses them.
        firestore->getDocument(*staffPath, this, [this, uid](firebase::Result<firebase::DocumentSnapshot> staff) {
            if (!staff.ok()) {
                loadFailed(firebaseErrorText(staff.error()));
                return;
            }
            m_staffName = variantAsText(staff.value().value(QStringLiteral("name")))
                              .value_or(QStringLiteral("Staff"));
            m_staffEmail = variantAsText(staff.value().value(QStringLiteral("email")))
                               .value_or(QStringLiteral("Email"));
            emit namesChanged();
            followPurchases(uid);
        });
    });
}

// Only logs and clears loading; names and rows already shown stay as they are.
void TodayTransactionsScreenState::loadFailed(const QString& error)
{
    debugLine(QStringLiteral("LOAD ERROR: ") + error);
    setLoading(false);
}

void TodayTransactionsScreenState::followPurchases(const QString& uid)
{
    // Fixed once: a screen left open past midnight keeps counting from the previous one.
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    // today is the local start of the current day, so the query covers sales at or after that
    // moment, newest first.
    const auto query = staffSalesSince(storeId(), uid, today, firebase::Query::Direction::Descending);
    if (!query) {
        loadFailed(QStringLiteral("Exception: \"%1\" is not a store id").arg(storeId()));
        return;
    }
    m_purchases = AppServices::instance().firestore()->listenToQuery(
        *query, [this](firebase::Result<firebase::QuerySnapshot> result) {
            // A failure after the start keeps what is shown.
            if (!result.ok())
                return;
            // Each snapshot replaces the whole summary rather than adding to it, so the rows
            // mirror the latest result set.
            m_summary = summarisePayout(result.value().documents);
            emit summaryChanged();
            // The first good snapshot ends loading; setLoading's equality check means later
            // snapshots emit no further loadingChanged.
            setLoading(false);
        });
}

// ---- Payout request ----

void TodayTransactionsScreenState::confirmPayout()
{
    // Only asks for confirmation and does not set m_submitting; while a request is pending, no
    // prompt appears.
    if (m_submitting)
        return;
    emit payoutConfirmationShown(QStringLiteral("You are about to submit a payout request for ₦") +
                                 itemsTotalText() + QStringLiteral(".\n\nDo you want to continue?"));
}

void TodayTransactionsScreenState::submitPayout()
{
    if (m_submitting)
        return;
    // Set before any check, so even the no-user failure below keeps submitting until its dialog is
    // closed.
    setSubmitting(true);
    firebase::Auth* auth = AppServices::instance().auth();
    const auto user = auth ? auth->currentUser() : std::nullopt;
    if (!user) {
        showPayoutDialog(QStringLiteral("red"), QStringLiteral("Error"),
                         QStringLiteral("Exception: No user is signed in"));
        return;
    }
    const PayoutRequester requester{storeId(), m_storeName, user->uid, m_staffName, m_staffEmail};
    AppServices::instance().backend().send("submitPayout", payoutRequestValues(requester, m_summary), this,
                                           [this](const BackendReply& reply) { payoutReplied(reply); });
}

void TodayTransactionsScreenState::payoutReplied(const BackendReply& reply)
{
    const auto outcome = payoutOutcome(reply, QDateTime::currentMSecsSinceEpoch());
    // The outcome is either a CSV to save or a dialog to show, and a CSV also ends in a dialog
    // once it is saved.
    if (const auto* csv = std::get_if<PayoutCsv>(&outcome)) {
        saveCsvToDownloads(csv->content, csv->fileName);
        return;
    }
    const auto& dialog = std::get<PayoutDialog>(outcome);
    showPayoutDialog(dialog.colour, dialog.title, dialog.message);
}

void TodayTransactionsScreenState::saveCsvToDownloads(const QString& content, const QString& fileName)
{
    // The content is written as UTF-8 bytes into the downloads folder from the settings.
    const SavedFile saved =
        saveAsNewFile(AppServices::instance().settings().downloadsFolder, fileName, content.toUtf8());
    if (saved.error) {
        showPayoutDialog(QStringLiteral("red"), QStringLiteral("Error Saving CSV"), *saved.error);
        return;
    }
    // Native separators make the shown path match the platform's convention, for example
    // backslashes on Windows.
    showPayoutDialog(QStringLiteral("green"), QStringLiteral("Payout Submitted"),
                     QStringLiteral("Payout CSV saved to ") + QDir::toNativeSeparators(saved.path));
}

void TodayTransactionsScreenState::showPayoutDialog(const QString& colour, const QString& title,
                                                    const QString& message)
{
    emit payoutDialogShown(colour, title, message);
}

// The only place that clears m_submitting, so the user must close the dialog before another payout
// can start.
void TodayTransactionsScreenState::payoutDialogClosed()
{
    setSubmitting(false);
}

void TodayTransactionsScreenState::copyBarcode(const QString& barcode)
{
    // If there is no clipboard, nothing is copied, but the snack bar is still shown.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(barcode);
    emit snackBar(QStringLiteral("Barcode copied"));
}

void TodayTransactionsScreenState::setLoading(bool loading)
{
    // The equality guard keeps repeated calls from emitting redundant change signals.
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void TodayTransactionsScreenState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}
