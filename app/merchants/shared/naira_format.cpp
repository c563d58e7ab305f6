#include "naira_format.h"

#include <QLocale>

#include <cmath>

QString groupedAmount(double amount, int decimals)
{
    // A sum that rounds to nothing is "0", never "-0".
    if (std::abs(amount) < 0.5 * std::pow(10.0, -decimals))
        amount = 0;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount, 'f', decimals);
}
