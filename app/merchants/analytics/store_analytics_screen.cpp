/*
 * Keeps the store analytics screen in step with live Firestore listeners. One listener watches the
 * owner's stores and feeds a list model, which a search filter narrows. Once a store is picked,
 * further listeners watch that store's document, its staff, its purchases since the period start
 * and its payouts. Each listener is held in a registration pointer that is reset or replaced
 * before listening again. Changing the owner restarts the stores listener after start, and picking
 * a store clears the whole store view before following the new one. Changing the period restarts
 * only the purchases listener.
 */
#include "store_analytics_screen.h"

#include "app_services.h"
#include "debug_output.h"
#include "firebase_error_text.h"
#include "payout_records.h"
#include "purchase_record.h"
#include "sales_trend_reducer.h"
#include "store_analytics.h"
#include "store_records.h"

#include <firebase/firestore.h>
#include <firebase/listener_registration.h>

#include <algorithm>

namespace {

// Shown as the total sales until a payout result arrives, and again after every clear of the store
// view.
const QString kNoSales = formatNaira(0);
const QString kNoStaff = QStringLiteral("0");

// Builds the {id, name, address} row used both by the list model and by the search test. A name or
// address that is not a string becomes empty text rather than a converted value, so a numeric name
// gives an empty name.
QVariantMap storeEntry(const firebase::DocumentSnapshot& store)
{
    const QVariant name = store.value(QStringLiteral("name"));
    const QVariant address = store.value(QStringLiteral("address"));
    return {{QStringLiteral("id"), store.id()},
            {QStringLiteral("name"), name.typeId() == QMetaType::QString ? name.toString() : QString()},
            {QStringLiteral("address"), address.typeId() == QMetaType::QString ? address.toString() : QString()}};
}

// Only a real string counts: a missing field, or one of another type such as a number, gives the
// fallback.
QString textOr(const QVariant& value, const QString& fallback)
{
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// The sales trend as the chart takes it: points {x, y} and the largest y.
struct SalesTrend {
    QVariantList points;
    double largest = 0;
};

// Copies each point as it is and tracks the highest y, starting from 0. An empty chart, or one
// with only negative values, gives largest 0. For example, y values 3, 9 and 4 give largest 9.
SalesTrend salesTrend(const QList<QPointF>& chart)
{
    SalesTrend trend;
    for (const QPointF& point : chart) {
        trend.points.append(point);
        trend.largest = std::max(trend.largest, point.y());
    }
    return trend;
}

} // namespace

// The filter wraps the model and tests each store against the same row storeEntry builds, so
// search matches the same name and address text the list shows.
StoreAnalyticsScreenState::StoreAnalyticsScreenState(QObject* parent)
    : ScreenState(parent)
    , m_stores(new LiveListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address")}, storeEntry,
                                 this))
    , m_storeSearch(new LiveListFilter(
          m_stores,
          [](const firebase::DocumentSnapshot& store, const QString& search) {
              return storeMatchesSearch(storeEntry(store), search);
          },
          this))
    , m_staffCount(kNoStaff)
    , m_totalSales(kNoSales)
{
}

StoreAnalyticsScreenState::~StoreAnalyticsScreenState() = default;

void StoreAnalyticsScreenState::start()
{
    // Only the stores listener starts here; the store listeners begin when a store is selected.
    storesStream();
}

void StoreAnalyticsScreenState::setOwnerId(const QString& ownerId)
{
    if (m_ownerId == ownerId)
        return;
    m_ownerId = ownerId;
    emit ownerIdChanged();
    // Before start the new owner is only stored; start then listens with it.
    if (started())
        storesStream();
}

void StoreAnalyticsScreenState::setPeriod(const QString& period)
{
    // An unaccepted period is dropped without a signal, so m_period only holds the default or a
    // value isAnalyticsPeriod accepted.
    if (m_period == period || !isAnalyticsPeriod(period))
        return;
    m_period = period;
    emit periodChanged();
    // Only the purchases listener depends on the period, so the store, staff and payout figures
    // stay as they are.
    if (hasSelectedStore())
        purchasesStream();
}

void StoreAnalyticsScreenState::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // The filter is updated before the signal, so bindings that read stores on searchTextChanged
    // already see the narrowed list.
    m_storeSearch->setSearchText(text);
    emit searchTextChanged();
}

int StoreAnalyticsScreenState::chartFirstX() const
{
    // A day is plotted by hour, 0 to 23, and every other period by day number, 1 to 31.
    return m_period == QLatin1String("day") ? 0 : 1;
}

int StoreAnalyticsScreenState::chartLastX() const
{
    return m_period == QLatin1String("day") ? 23 : 31;
}

QString StoreAnalyticsScreenState::tooltipText(double value) const
{
    return chartTooltip(value);
}

void StoreAnalyticsScreenState::selectStore(const QString& storeId)
{
    if (m_selectedStore == storeId)
        return;
    // The new id is set before followSelectedStore, which reads it. The selection signal fires
    // only after the store figures have been reset.
    m_selectedStore = storeId;
    followSelectedStore();
    emit selectedStoreChanged();
}

void StoreAnalyticsScreenState::clearSelectedStore()
{
    selectStore(QString());
}

void StoreAnalyticsScreenState::showPaymentBreakdownSheet()
{
    if (!hasSelectedStore())
        return;
    // The start is worked out at the moment of the request, so it can differ from the start the
    // purchases listener began with.
    emit paymentBreakdownRequested(m_selectedStore, periodStart(m_period, QDateTime::currentDateTime()));
}

// ---- Live queries ----

void StoreAnalyticsScreenState::storesStream()
{
    // The old listener and rows go first, so an empty owner or missing Firestore leaves an empty
    // list rather than the previous owner's stores.
    m_storesQuery.reset();
    m_stores->clear();
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore || m_ownerId.isEmpty())
        return;
    m_storesQuery = firestore->listenToQuery(storesOfOwner(m_ownerId), [this](const auto& result) {
        // Errors are only logged, and the rows already applied stay in the model.
        if (!result.ok()) {
            debugLine(QStringLiteral("STORES ERROR: ") + firebaseErrorText(result.error()));
            return;
        }
        m_stores->apply(result.value());
    });
}

void StoreAnalyticsScreenState::followSelectedStore()
{
    // Every store listener and figure is reset, with signals, even when the selection is now
    // empty; this is how clearSelectedStore empties the view.
    clearStoreView();
    if (!hasSelectedStore())
        return;
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto storePath = storeRecordPath(m_selectedStore);
    // Without a path the document listener is skipped, but the staff, purchases and payout streams
    // still try theirs.
    if (firestore && storePath) {
        m_storeDocument = firestore->listenToDocument(*storePath, [this](const auto& result) {
            // A missing document and a failed read both show as not loaded, with empty name and
            // address. A loaded store whose name is not a string shows "Store".
            const bool loaded = result.ok() && result.value().exists();
            m_storeLoaded = loaded;
            m_storeName =
                loaded ? textOr(result.value().value(QStringLiteral("name")), QStringLiteral("Store")) : QString();
            m_storeAddress =
                loaded ? textOr(result.value().value(QStringLiteral("address")), QStringLiteral("Address")) : QString();
            emit storeChanged();
        });
    }
    staffCountStream();
    purchasesStream();
    payoutStream();
}

void StoreAnalyticsScreenState::clearStoreView()
{
    m_storeDocument.reset();
    m_staffQuery.reset();
    m_purchasesQuery.reset();
    m_payoutsQuery.reset();
    m_storeLoaded = false;
    m_storeName.clear();
    m_storeAddress.clear();
    m_staffCount = kNoStaff;
    m_totalSales = kNoSales;
    m_payoutProblem.clear();
    emit storeChanged();
    emit staffCountChanged();
    emit payoutsChanged();
    showChart({}, 0);
}

void StoreAnalyticsScreenState::staffCountStream()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto query = staffOfStore(m_selectedStore);
    if (!firestore || !query)
        return;
    // The first callback turns the snapshot into the count text, and only that text reaches the
    // second. A failure keeps the last count shown.
    m_staffQuery = firestore->listenToQuery(
        *query, [](const firebase::QuerySnapshot& staff) { return QString::number(staff.documents.size()); },
        [this](firebase::Result<QString> count) {
            if (!count.ok())
                return;
            m_staffCount = count.value();
            emit staffCountChanged();
        });
}

void StoreAnalyticsScreenState::purchasesStream()
{
    // The chart is emptied before the new query starts, so a period change never shows the
    // previous period's points.
    m_purchasesQuery.reset();
    showChart({}, 0);
    firebase::Firestore* firestore = AppServices::instance().firestore();
    const auto query = storePurchasesSince(m_selectedStore, periodStart(m_period, QDateTime::currentDateTime()));
    if (!firestore || !query)
        return;
    // Summed on the stream's thread from the changes, for the period the query was started with.
    m_purchasesQuery = firestore->listenToQuery(
        *query,
        [trend = SalesTrendReducer(m_period)](const firebase::QuerySnapshot& purchases) {
            return salesTrend(trend(purchases));
        },
        [this](firebase::Result<SalesTrend> trend) {
            if (!trend.ok()) {
                // The store view stays, with an empty chart.
                debugLine(QStringLiteral("PURCHASES ERROR: ") + firebaseErrorText(trend.error()));
                showChart({}, 0);
                return;
            }
            showChart(trend.value().points, trend.value().largest);
        });
}

void StoreAnalyticsScreenState::payoutStream()
{
    firebase::Firestore* firestore = AppServices::instance().firestore();
    if (!firestore)
        return;
    m_payoutsQuery = firestore->listenToQuery(
        storePayouts(m_selectedStore),
        [sales = salesTally()](const firebase::QuerySnapshot& payouts) { return formatNaira(sales(payouts)); },
        [this](firebase::Result<QString> total) {
            // A success clears any earlier error; a failure keeps the last total shown beside the
            // error text.
            if (total.ok()) {
                m_payoutProblem.clear();
                m_totalSales = total.value();
            } else {
                m_payoutProblem = QStringLiteral("PAYOUT ERROR:\n\n") + firebaseErrorText(total.error());
            }
            emit payoutsChanged();
        });
}

void StoreAnalyticsScreenState::showChart(const QVariantList& points, double largest)
{
    m_chartPoints = points;
    m_chartTicks.clear();
    // chartValueTicks decides the axis. The top is the last tick's value, so the chart height
    // follows the tick list rather than largest itself.
    const QList<ChartTick> ticks = chartValueTicks(largest);
    for (const ChartTick& tick : ticks) {
        m_chartTicks.append(QVariantMap{{QStringLiteral("value"), tick.value}, {QStringLiteral("label"), tick.label}});
    }
    m_chartTop = ticks.constLast().value;
    emit chartChanged();
}
