#pragma once

#include <QString>

#include <optional>

// Numbers read from their text, as the records and the backend's replies are read.

// A whole number: an optional sign and decimal digits, blanks around them allowed.
std::optional<qint64> wholeNumberFromText(const QString& text);
// A finite decimal number ("1200.5", "12", "1e3"); "nan", "inf" and "1,000" are not numbers.
std::optional<double> decimalFromText(const QString& text);
