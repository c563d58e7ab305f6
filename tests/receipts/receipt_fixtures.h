#pragma once

// Sales and their expected receipt bytes, kept as small files next to the receipt tests.

#include "receipt_layout.h"

#include <QByteArray>
#include <QString>

struct ReceiptFixture {
    SaleReceipt sale;
    double netAmount = 0;
};

// fixtures/<name>.json: the sale's fields, the date in ISO 8601, and "netAmount".
ReceiptFixture loadReceiptFixture(const QString& name);

// fixtures/<fileName>: the expected bytes, written as two-digit hex bytes and "quoted text"
// (Latin-1 characters; \" and \\ escape; "x"*48 repeats), with # comments to the line's end.
QByteArray loadGoldenBytes(const QString& fileName);

// Where two byte strings part, with the bytes around it, for a failure message.
QString firstDifference(const QByteArray& actual, const QByteArray& expected);
