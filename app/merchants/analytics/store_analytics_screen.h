#pragma once

#include "live_list_filter.h"
#include "screen_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase

// An owner's store analytics: the owner's stores to pick from, then the picked store's figures
// and its sales trend for the chosen period, all from live queries. It writes nothing.
class StoreAnalyticsScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ownerId READ ownerId WRITE setOwnerId NOTIFY ownerIdChanged)
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The owner's stores that match the search text, in query order: {id, name, address}.
    Q_PROPERTY(LiveListFilter* stores READ stores CONSTANT)
    Q_PROPERTY(QString selectedStore READ selectedStore NOTIFY selectedStoreChanged)
    Q_PROPERTY(bool hasSelectedStore READ hasSelectedStore NOTIFY selectedStoreChanged)
    Q_PROPERTY(bool storeLoaded READ storeLoaded NOTIFY storeChanged)
    Q_PROPERTY(QString storeName READ storeName NOTIFY storeChanged)
    Q_PROPERTY(QString storeAddress READ storeAddress NOTIFY storeChanged)
    Q_PROPERTY(QString staffCount READ staffCount NOTIFY staffCountChanged)
    Q_PROPERTY(QString totalSales READ totalSales NOTIFY payoutsChanged)
    Q_PROPERTY(QString payoutProblem READ payoutProblem NOTIFY payoutsChanged)
    Q_PROPERTY(QVariantList chartPoints READ chartPoints NOTIFY chartChanged)
    Q_PROPERTY(QVariantList chartTicks READ chartTicks NOTIFY chartChanged)
    Q_PROPERTY(double chartTop READ chartTop NOTIFY chartChanged)
    Q_PROPERTY(int chartFirstX READ chartFirstX NOTIFY periodChanged)
    Q_PROPERTY(int chartLastX READ chartLastX NOTIFY periodChanged)

public:
    explicit StoreAnalyticsScreenState(QObject* parent = nullptr);
    ~StoreAnalyticsScreenState() override;

    [[nodiscard]] QString ownerId() const
    {
        return m_ownerId;
    }
    void setOwnerId(const QString& ownerId);
    [[nodiscard]] QString period() const
    {
        return m_period;
    }
    // One of "day", "month" and "year"; anything else is ignored.
    void setPeriod(const QString& period);
    [[nodiscard]] QString searchText() const
    {
        return m_searchText;
    }
    void setSearchText(const QString& text);
    [[nodiscard]] LiveListFilter* stores() const
    {
        return m_storeSearch;
    }
    [[nodiscard]] QString selectedStore() const
    {
        return m_selectedStore;
    }
    [[nodiscard]] bool hasSelectedStore() const
    {
        return !m_selectedStore.isEmpty();
    }
    [[nodiscard]] bool storeLoaded() const
    {
        return m_storeLoaded;
    }
    [[nodiscard]] QString storeName() const
    {
        return m_storeName;
    }
    [[nodiscard]] QString storeAddress() const
    {
        return m_storeAddress;
    }
    [[nodiscard]] QString staffCount() const
    {
        return m_staffCount;
    }
    [[nodiscard]] QString totalSales() const
    {
        return m_totalSales;
    }
    // "PAYOUT ERROR:\n\n<error>" once the payout query failed; empty otherwise.
    [[nodiscard]] QString payoutProblem() const
    {
        return m_payoutProblem;
    }
    // Points {x, y} of the sales trend, by x.
    [[nodiscard]] QVariantList chartPoints() const
    {
        return m_chartPoints;
    }
    // The value axis: {value, label}, from 0 up.
    [[nodiscard]] QVariantList chartTicks() const
    {
        return m_chartTicks;
    }
    [[nodiscard]] double chartTop() const
    {
        return m_chartTop;
    }
    // The bottom axis: the hours of a day, or the days of a month.
    [[nodiscard]] int chartFirstX() const;
    [[nodiscard]] int chartLastX() const;

    Q_INVOKABLE void selectStore(const QString& storeId);
    // Back to the store picker; the period and the search text stay.
    Q_INVOKABLE void clearSelectedStore();
    // Opens the payout history of the period for the selected store; nothing without one.
    Q_INVOKABLE void showPaymentBreakdownSheet();
    Q_INVOKABLE [[nodiscard]] QString tooltipText(double value) const;

signals:
    void ownerIdChanged();
    void periodChanged();
    void searchTextChanged();
    void selectedStoreChanged();
    void storeChanged();
    void staffCountChanged();
    void payoutsChanged();
    void chartChanged();
    // Show the payout history of that store since that moment.
    void paymentBreakdownRequested(const QString& storeId, const QDateTime& since);

private:
    void start() override;

    void storesStream();
    void followSelectedStore();
    void staffCountStream();
    void purchasesStream();
    void payoutStream();
    void showChart(const QVariantList& points, double largest);
    void clearStoreView();

    QString m_ownerId;
    QString m_period = QStringLiteral("month");
    QString m_searchText;
    LiveListModel* m_stores;
    LiveListFilter* m_storeSearch;
    QString m_selectedStore;
    bool m_storeLoaded = false;
    QString m_storeName;
    QString m_storeAddress;
    QString m_staffCount;
    QString m_totalSales;
    QString m_payoutProblem;
    QVariantList m_chartPoints;
    QVariantList m_chartTicks;
    double m_chartTop = 0;

    std::unique_ptr<firebase::ListenerRegistration> m_storesQuery;
    std::unique_ptr<firebase::ListenerRegistration> m_storeDocument;
    std::unique_ptr<firebase::ListenerRegistration> m_staffQuery;
    std::unique_ptr<firebase::ListenerRegistration> m_purchasesQuery;
    std::unique_ptr<firebase::ListenerRegistration> m_payoutsQuery;
};
