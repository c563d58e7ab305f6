#pragma once

#include "live_list_model.h"
#include "screen_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase

// The payout history of one store since a moment, newest first, followed live while the sheet
// is open. A failing query leaves it loading.
class PayoutHistorySheetState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(QDateTime since MEMBER m_since NOTIFY sinceChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY payoutsChanged)
    // The payout cards (see payoutCard), in query order.
    Q_PROPERTY(LiveListModel* payouts READ payouts CONSTANT)

public:
    explicit PayoutHistorySheetState(QObject* parent = nullptr);
    ~PayoutHistorySheetState() override;

    [[nodiscard]] bool loading() const
    {
        return !m_payouts->loaded();
    }
    [[nodiscard]] LiveListModel* payouts() const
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
