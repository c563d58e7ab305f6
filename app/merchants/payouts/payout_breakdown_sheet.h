#pragma once

#include "screen_state.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The payout items of one payout, read once when the breakdown sheet opens; busy until they come.
class PayoutBreakdownSheetState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY storeIdChanged)
    Q_PROPERTY(QString payoutId MEMBER m_payoutId NOTIFY payoutIdChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)

public:
    explicit PayoutBreakdownSheetState(QObject* parent = nullptr);

    // "PAYOUT ITEMS ERROR:\n\n<error>" when the read failed; empty otherwise.
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }
    // The payout item cards (see payoutItemCard), in the order read.
    [[nodiscard]] QVariantList items() const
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
    QString m_problem;
    QVariantList m_items;
};
