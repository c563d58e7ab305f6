/*
 * Parses number text strictly. Whole numbers have their digits checked by hand before Qt converts
 * them. Decimals go through the C locale with group separators refused, and results that are not
 * finite are dropped.
 */
#include "number_text.h"

#include <QLocale>

#include <cmath>

std::optional<qint64> wholeNumberFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype digitsFrom = trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? 1 : 0;
    // A sign alone, or blank text, has no digits.
    if (trimmed.size() == digitsFrom)
        return std::nullopt;
    // Only ASCII digits may follow the sign. toLongLong still fails when a value is outside the
    // qint64 range.
    for (qsizetype i = digitsFrom; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> decimalFromText(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}
