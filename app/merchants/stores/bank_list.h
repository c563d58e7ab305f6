#pragma once

#include <QString>
#include <QStringList>

// The banks a payout account can be with, in the order the picker shows them.
const QStringList& payoutBanks();

// The banks whose name holds search, both compared in lower case, in list order.
QStringList banksMatching(const QString& search);
