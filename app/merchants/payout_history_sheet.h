#pragma once

#include "live_list_model.h"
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

// The payout history of one store since a moment, newest first, followed live while the sheet
// is open. A failing query leaves it loading.
class PayoutHistoryState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(QDateTime since MEMBER m_since NOTIFY sinceChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY payoutsChanged)
    // The payout cards (see payoutCard), in query order.
    Q_PROPERTY(LiveListModel* payouts READ payouts CONSTANT)

public:
    explicit PayoutHistoryState(QObject* parent = nullptr);
    ~PayoutHistoryState() override;

    bool loading() const
    {
        return !m_payouts->loaded();
    }
    LiveListModel* payouts() const
    {
        return m_payouts;
    }

signals:
    void storeIdChanged();
    void sinceChanged();
    void payoutsChanged();

private:
    // The sheet has its store and period: follow the query from now on.
    void start() override;

    QString m_storeId;
    QDateTime m_since;
    LiveListModel* m_payouts;
    std::unique_ptr<firebase::ListenerRegistration> m_query;
};

// The payout items of one payout, read once when the breakdown sheet opens.
class PayoutBreakdownState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(QString payoutId MEMBER m_payoutId NOTIFY payoutIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY itemsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)

public:
    explicit PayoutBreakdownState(QObject* parent = nullptr);

    bool loading() const
    {
        return m_loading;
    }
    // "PAYOUT ITEMS ERROR:\n\n<error>" when the read failed; empty otherwise.
    QString errorText() const
    {
        return m_errorText;
    }
    // The payout item cards (see payoutItemCard), in the order read.
    QVariantList items() const
    {
        return m_items;
    }

signals:
    void storeIdChanged();
    void payoutIdChanged();
    void itemsChanged();

private:
    void start() override;

    QString m_storeId;
    QString m_payoutId;
    bool m_loading = true;
    QString m_errorText;
    QVariantList m_items;
};
