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
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool printing READ printing NOTIFY changed)
    Q_PROPERTY(bool reprinting READ reprinting NOTIFY changed)

public:
    using QObject::QObject;

    // Why the last receipt was not printed; empty when it was.
    [[nodiscard]] QString problem() const
    {
        return m_problem;
    }
    // The sale's receipt is on its way to the printer, which may take a while to answer.
    [[nodiscard]] bool printing() const
    {
        return m_printing;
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
    QString m_problem;
    bool m_printing = false;
    bool m_reprinting = false;
};
