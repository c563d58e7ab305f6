/*
 * Declares the staff card's QML-facing state: three inputs set from QML, display properties
 * derived from the staff record, and one group of properties per read, each group notified by its
 * own signal. Writing any input emits inputsChanged, which refreshes the derived properties and,
 * once the card has started, reloads all three reads.
 */
#pragma once

#include "manager_console_figures.h"
#include "screen_state.h"

#include <firebase/result.h>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One staff member on the manager console: their device, today's checked purchases and sales,
// and today's payout. Each of the three reads starts when the card is made and again at every
// new revision; until one completes, the card shows its defaults.
class StaffCardState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap staffRecord MEMBER m_staff NOTIFY inputsChanged)
    Q_PROPERTY(int revision MEMBER m_revision NOTIFY inputsChanged)

    Q_PROPERTY(QString uid READ uid NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY inputsChanged)
    Q_PROPERTY(QString email READ email NOTIFY inputsChanged)
    Q_PROPERTY(QString roleText READ roleText NOTIFY inputsChanged)
    Q_PROPERTY(QString deviceProblem READ deviceProblem NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceState READ deviceState NOTIFY deviceChanged)
    Q_PROPERTY(bool loginRecent READ loginRecent NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QString statsProblem READ statsProblem NOTIFY statsChanged)
    Q_PROPERTY(QString checkedCount READ checkedCount NOTIFY statsChanged)
    Q_PROPERTY(QString salesText READ salesText NOTIFY statsChanged)
    Q_PROPERTY(QString payoutProblem READ payoutProblem NOTIFY payoutChanged)
    Q_PROPERTY(bool payoutSubmitted READ payoutSubmitted NOTIFY payoutChanged)
    Q_PROPERTY(QString payoutStatus READ payoutStatus NOTIFY payoutChanged)
    Q_PROPERTY(bool payoutPaid READ payoutPaid NOTIFY payoutChanged)
    Q_PROPERTY(QString payoutAmountText READ payoutAmountText NOTIFY payoutChanged)
    Q_PROPERTY(bool hasBankDetails READ hasBankDetails NOTIFY payoutChanged)
    Q_PROPERTY(QString bankName READ bankName NOTIFY payoutChanged)
    Q_PROPERTY(QString accountNumber READ accountNumber NOTIFY payoutChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY payoutChanged)

public:
    explicit StaffCardState(QObject* parent = nullptr);

    [[nodiscard]] QString uid() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString initial() const;
    [[nodiscard]] QString email() const;
    [[nodiscard]] QString roleText() const;
    [[nodiscard]] QString deviceProblem() const
    {
        return m_deviceProblem;
    }
    [[nodiscard]] QString deviceState() const;
    // Worked out against the current clock each time it is read.
    [[nodiscard]] bool loginRecent() const;
    [[nodiscard]] QString deviceName() const;
    [[nodiscard]] QString statsProblem() const
    {
        return m_statsProblem;
    }
    [[nodiscard]] QString checkedCount() const
    {
        return QString::number(m_stats.count);
    }
    [[nodiscard]] QString salesText() const;
    [[nodiscard]] QString payoutProblem() const
    {
        return m_payoutProblem;
    }
    [[nodiscard]] bool payoutSubmitted() const
    {
        return m_payout.submitted;
    }
    [[nodiscard]] QString payoutStatus() const
    {
        // For example, "paid" shows as "PAID", and the default shows as "NOT_SUBMITTED".
        return m_payout.status.toUpper();
    }
    [[nodiscard]] bool payoutPaid() const
    {
        // Compares the stored lower-case text; payoutStatus upper-cases only for display.
        return m_payout.status == QLatin1String("paid");
    }
    [[nodiscard]] QString payoutAmountText() const;
    [[nodiscard]] bool hasBankDetails() const
    {
        // True only when the payout read found bank details; otherwise the bank fields read as
        // empty.
        return m_payout.bankDetails.has_value();
    }
    [[nodiscard]] QString bankName() const;
    [[nodiscard]] QString accountNumber() const;
    [[nodiscard]] QString accountName() const;

    // What an unlock is about: the staff record with the card data over it, and the staff uid.
    Q_INVOKABLE [[nodiscard]] QVariantMap unlockData() const;

signals:
    void inputsChanged();
    void deviceChanged();
    void statsChanged();
    void payoutChanged();

private:
    void start() override;

    // Clears all three results, then starts the three reads again.
    void reload();
    // A read's callback: its result, or its failure's text, for this round only.
    template <typename T>
    firebase::Callback<T> deliverTo(RequestLine& line, T& value, QString& error, void (StaffCardState::*changed)());
    QString staffText(const char* field) const;

    // The store the device and figures reads ask about; the payout read doesn't use it.
    QString m_storeId;
    // The staff record as QML hands it over; name, email, role and uid are read from here.
    QVariantMap m_staff;
    // Its value is never read; only a change matters, as a trigger for reload.
    int m_revision = 0;
    // Each read kind has its own line, handed to deliverTo along with that read's callback.
    RequestLine m_deviceReads;
    RequestLine m_statsReads;
    RequestLine m_payoutReads;

    // Empty until the device read succeeds; deviceState, loginRecent and deviceName read it.
    QVariantMap m_device;
    // Failure text of the latest device read, empty when that read succeeded or hasn't replied
    // yet.
    QString m_deviceProblem;
    // Zero count and zero sales until the figures read succeeds.
    StaffFigures m_stats;
    QString m_statsProblem;
    // Not submitted, at "not_submitted", with no amount and no bank details until the payout read
    // succeeds.
    TodayPayoutStatus m_payout;
    QString m_payoutProblem;
};
