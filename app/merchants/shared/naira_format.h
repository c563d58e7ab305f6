#pragma once

#include <QString>

// Money as the consoles show it after "₦": groups of three digits separated by ",", with that
// many decimals ("1,234.50" with two, "1,235" with none).
QString groupedAmount(double amount, int decimals);
