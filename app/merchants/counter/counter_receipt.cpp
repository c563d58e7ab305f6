/*
 * Prints counter receipts through the POS printer service. Both print and reprint go through send,
 * whose completion records the failure text, clears both busy flags and then runs the caller's
 * callback.
 */
#include "counter_receipt.h"

#include "debug_output.h"
#include "pos_printer_service.h"

#include <QPointer>

void CounterReceipt::print(const SaleReceipt& receipt, std::function<void()> printed)
{
    m_last = receipt;
    m_printing = true;
    emit changed();
    send(std::move(printed));
}

void CounterReceipt::reprint()
{
    if (!m_last || m_reprinting)
        return;
    m_reprinting = true;
    emit changed();
    send([] {});
}

void CounterReceipt::send(std::function<void()> printed)
{
    // If the receipt object is gone by the time the printer answers, the completion does nothing,
    // and the printed callback does not run either.
    auto done = [self = QPointer(this), printed = std::move(printed)](const PosPrinterService::Failure& failure) {
        if (!self)
            return;
        self->m_problem = failure.value_or(QString());
        self->m_printing = false;
        self->m_reprinting = false;
        emit self->changed();
        printed();
    };
    try {
        PosPrinterService::instance().printReceipt(*m_last, done);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("RECEIPT PRINT ERROR => ") + QString::fromUtf8(error.what()));
        // An exception thrown while preparing the receipt takes the same completion path, so the
        // flags clear and printed still runs.
        done(QStringLiteral("The receipt could not be prepared."));
    }
}
