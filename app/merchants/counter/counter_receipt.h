#pragma once

#include "receipt_layout.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The last sale's receipt at the counter: printed once when the sale completes, and again on
// the cashier's asking while the first try failed.
class CounterReceipt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the counter")
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool reprinting READ reprinting NOTIFY changed)

public:
    using QObject::QObject;

    // Why the last receipt was not printed; empty when it was.
    [[nodiscard]] QString failure() const
    {
        return m_failure;
    }
    [[nodiscard]] bool reprinting() const
    {
        return m_reprinting;
    }

    // Keeps the receipt as the last sale's and prints it; printed runs either way.
    void print(const SaleReceipt& receipt, std::function<void()> printed);
    // Prints the last sale's receipt again; nothing while a reprint runs or before any sale.
    Q_INVOKABLE void reprint();

signals:
    void changed();

private:
    void send(std::function<void()> printed);

    std::optional<SaleReceipt> m_last;
    QString m_failure;
    bool m_reprinting = false;
};
