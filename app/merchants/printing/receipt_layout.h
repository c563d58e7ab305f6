#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

// One sale as its receipt shows it, the same on both copies. Each item is a map with "name",
// "qty" and "price".
struct SaleReceipt {
    QString storeName;
    QString cashier;
    QDateTime date;
    QVariantList items;
    QString reference;
    double total = 0;
    QString token;
};

// The ESC/POS bytes of the receipts, for 80 mm paper. Each ticket starts by resetting the
// printer, so nothing that an earlier ticket left set changes it.
namespace receipt_layout {

// One copy of a sale receipt: copyLabel is "STORE COPY" or "CUSTOMER COPY".
QByteArray createReceiptBytes(const SaleReceipt& sale, double netAmount, const QString& copyLabel);
QByteArray createTestTicketBytes();

// Two decimals and thousands commas: 1234567.891 gives "1,234,567.89".
QString money(double amount);
// Local time as "05/03/2026 09:07".
QString formatDate(const QDateTime& date);

} // namespace receipt_layout
