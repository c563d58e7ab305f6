/*
 * Runs the manager console's one-shot Firestore reads and turns their results into figures or
 * failure texts. getDashboardStats chains three steps: it sums today's purchases off the UI
 * thread, reads the store's staff list, then walks that list through countActive one merchant user
 * read at a time, carrying the figures in a shared ActiveCount until the last reply. getDevice
 * reads a staff record and then its merchant user record and merges them, while getStaffStats and
 * getTodayPayoutStatus each make one read. Those three report every failure as an Error built by
 * failure, but the dashboard path gives zeroed figures instead.
 */
#include "manager_console_reads.h"
#include "exception_text.h"

#include "firebase_error_text.h"
#include "purchase_record.h"
#include "store_records.h"

#include <firebase/firestore.h>

#include <QPointer>

#include <memory>

using firebase::Error;
using firebase::Query;
using firebase::QuerySnapshot;
using firebase::Result;

namespace {

// An empty result gives nullopt, and each caller decides whether that is a failure (getDevice's
// staff read) or just an absent record.
std::optional<QVariantMap> firstRecord(const QuerySnapshot& result)
{
    if (result.documents.isEmpty())
        return std::nullopt;
    return result.documents.first().data();
}

// The console raises these itself, so they read as its other failures do: "Exception: ..." around the cause.
Error failure(const char* read, const QString& cause)
{
    // For example, failure("getDevice", "boom") carries exceptionText of "getDevice failed: boom",
    // with the first field left empty.
    return Error{QString(), exceptionText(QString::fromLatin1(read) + QStringLiteral(" failed: ") + cause)};
}

// Used where the store query can't be built from storeId; failure wraps this text again.
QString notAStoreId(const QString& storeId)
{
    return exceptionText(QStringLiteral("\"%1\" is not a store id").arg(storeId));
}

// Counts the staff records whose merchant user record is active, one read after another.
struct ActiveCount {
    // Held by reference, so the Firestore object must outlive the whole chain of reads.
    firebase::Firestore& firestore;
    // Passed to each runQuery so that replies stop once the context object is gone.
    QPointer<QObject> context;
    // The store's staff records, walked in order; each one's "uid" picks its merchant user read.
    QList<firebase::DocumentSnapshot> staff;
    QDateTime now;
    // Sales, tokens and staff arrive already set; only active grows during the walk.
    StoreFigures figures;
    // Called once, either when the walk reaches the end or when a read fails.
    std::function<void(StoreFigures)> done;
};

// Reads the merchant user of staff[next], counts it if active, then recurses with next + 1 from
// inside the reply, so only one read is in flight and the shared_ptr keeps the state alive between
// replies. With three staff, the calls run next = 0, 1 and 2, and next = 3 delivers the figures.
// An empty staff list delivers at once.
void countActive(std::shared_ptr<ActiveCount> count, qsizetype next)
{
    if (next == count->staff.size()) {
        count->done(count->figures);
        return;
    }
    const QString uid = count->staff[next].value(QStringLiteral("uid")).toString();
    count->firestore.runQuery(merchantUserOf(uid), count->context, [count, next](Result<QuerySnapshot> users) {
        if (!users.ok()) {
            // One failed read discards everything, sales included, so the caller sees four zeros.
            count->done(StoreFigures{});
            return;
        }
        // A missing merchant user record reaches countsAsActive as nullopt.
        if (countsAsActive(firstRecord(users.value()), count->now))
            ++count->figures.active;
        countActive(count, next + 1);
    });
}

} // namespace

void getDashboardStats(firebase::Firestore& firestore, const QString& storeId, QObject* context,
                       std::function<void(StoreFigures)> done)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both queries come back empty when storeId can't form them, and that case gives zeros without
    // touching Firestore.
    const auto purchases = storeSalesSince(storeId, startOfDay(now));
    const auto staff = staffOfStore(storeId);
    if (!purchases || !staff) {
        done(StoreFigures{});
        return;
    }
    // The day's purchases are read and summed off the UI thread: a busy store has thousands.
    const auto sum = [](const QuerySnapshot& sales) {
        // tokens is the number of today's purchase documents; staff and active are filled in by
        // the later steps.
        return StoreFigures{storeSalesOf(sales.documents), sales.documents.size(), 0, 0};
    };
    firestore.runQuery(
        *purchases, context, sum, [&firestore, context, staff = *staff, now, done](Result<StoreFigures> sales) {
            if (!sales.ok()) {
                done(StoreFigures{});
                return;
            }
            const StoreFigures figures = sales.value();
            // The staff list is read only after the sales succeed, so a sales failure costs no
            // further reads.
            firestore.runQuery(staff, context,
                               [&firestore, context, figures, now, done](Result<QuerySnapshot> records) {
                                   if (!records.ok()) {
                                       done(StoreFigures{});
                                       return;
                                   }
                                   auto count = std::make_shared<ActiveCount>(
                                       ActiveCount{firestore, context, records.value().documents, now, figures, done});
                                   // Every staff record counts toward staff, whether or not its
                                   // merchant user record can be found.
                                   count->figures.staff = count->staff.size();
                                   countActive(count, 0);
                               });
        });
}

void getDevice(firebase::Firestore& firestore, const QString& storeId, const QString& uid, QObject* context,
               firebase::Callback<QVariantMap> done)
{
    const auto staff = staffMemberOfStore(storeId, uid);
    if (!staff) {
        done(failure("getDevice", notAStoreId(storeId)));
        return;
    }
    firestore.runQuery(*staff, context, [&firestore, context, storeId, uid, done](Result<QuerySnapshot> records) {
        if (!records.ok()) {
            done(failure("getDevice", firebaseErrorText(records.error())));
            return;
        }
        // A uid with no staff record in this store is a failure, not an empty card.
        const auto staffRecord = firstRecord(records.value());
        if (!staffRecord) {
            done(failure(
                "getDevice",
                exceptionText(QStringLiteral("No staff document found for uid: %1 in store: %2").arg(uid, storeId))));
            return;
        }
        // A missing merchant user record still succeeds: mergedCardData receives nullopt.
        firestore.runQuery(merchantUserOf(uid), context, [staffRecord, done](Result<QuerySnapshot> users) {
            if (!users.ok()) {
                done(failure("getDevice", firebaseErrorText(users.error())));
                return;
            }
            done(mergedCardData(*staffRecord, firstRecord(users.value())));
        });
    });
}

void getStaffStats(firebase::Firestore& firestore, const QString& storeId, const QString& uid, QObject* context,
                   firebase::Callback<StaffFigures> done)
{
    const auto query =
        staffSalesSince(storeId, uid, startOfDay(QDateTime::currentDateTime()), Query::Direction::Ascending);
    if (!query) {
        done(failure("getStaffStats", notAStoreId(storeId)));
        return;
    }
    // Read and summed off the UI thread, as the store's figures are.
    const auto sum = [](const QuerySnapshot& purchases) { return staffFiguresOf(purchases.documents); };
    using Figures = std::variant<StaffFigures, QString>;
    firestore.runQuery(*query, context, sum, [done](Result<Figures> summed) {
        if (!summed.ok()) {
            done(failure("getStaffStats", firebaseErrorText(summed.error())));
            return;
        }
        const Figures& figures = summed.value();
        // A non-number amount found while summing arrives as text and is reported through failure,
        // just as a Firestore error is.
        if (const auto* error = std::get_if<QString>(&figures))
            done(failure("getStaffStats", *error));
        else
            done(std::get<StaffFigures>(figures));
    });
}

void getTodayPayoutStatus(firebase::Firestore& firestore, const QString& uid, QObject* context,
                          firebase::Callback<TodayPayoutStatus> done)
{
    // startOfDay of the local current time picks which day's payout is read.
    const Query query = staffPayoutOfDay(uid, startOfDay(QDateTime::currentDateTime()));
    firestore.runQuery(query, context, [done](Result<QuerySnapshot> payouts) {
        if (!payouts.ok()) {
            done(failure("getTodayPayoutStatus", firebaseErrorText(payouts.error())));
            return;
        }
        std::optional<PayoutRecord> payout;
        // Only the first of the day's payout documents is used; if there are none,
        // todayPayoutStatusOf gets nullopt.
        if (!payouts.value().documents.isEmpty())
            payout = PayoutRecord::fromSnapshot(payouts.value().documents.first());
        done(todayPayoutStatusOf(payout));
    });
}
