#pragma once

#include "live_list_model.h"
#include "screen_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase
struct PayoutRecord;

// One staff member's payouts of the last seven days (from the moment the sheet opens), newest
// first, followed live while the sheet is open.
class StaffPayoutsSheetState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uid MEMBER m_uid NOTIFY inputsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY payoutsChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY payoutsChanged)
    // Each: dateText, statusText, paid, amountText, hasBankDetails, bankName, accountNumber,
    // accountName, lines.
    Q_PROPERTY(LiveListModel* payouts READ payouts CONSTANT)

public:
    explicit StaffPayoutsSheetState(QObject* parent = nullptr);
    ~StaffPayoutsSheetState() override;

    [[nodiscard]] bool loading() const
    {
        return !m_payouts->loaded() && m_problem.isEmpty();
    }
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }
    [[nodiscard]] LiveListModel* payouts() const
    {
        return m_payouts;
    }

signals:
    void inputsChanged();
    void payoutsChanged();

private:
    void start() override;

    QString m_uid;
    QString m_problem;
    LiveListModel* m_payouts;
    std::unique_ptr<firebase::ListenerRegistration> m_listener;
};

// A payout as its card shows it.
QVariantMap staffPayoutCard(const PayoutRecord& payout);
