/*
 * Turns typed price text into the field's text and the number that is sent, and turns a stored
 * price into card text. Commas are dropped before any parsing, so grouped text parses back.
 */
#include "product_price.h"

#include "number_text.h"

#include <QLocale>

namespace {

QString withoutCommas(const QString& text)
{
    QString plain = text;
    return plain.remove(u',');
}

} // namespace

QString priceFieldText(const QString& typed)
{
    const QString plain = withoutCommas(typed);
    if (plain.isEmpty())
        return {};
    const std::optional<qint64> whole = wholeNumberFromText(plain);
    // Text that is not a whole number comes back exactly as typed, commas included.
    return whole ? QLocale().toString(*whole) : typed;
}

double priceFieldValue(const QString& field)
{
    return decimalFromText(withoutCommas(field)).value_or(0.0);
}

QString cardPriceText(const QVariant& price)
{
    const QLocale locale;
    switch (price.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return locale.toString(price.toLongLong());
    case QMetaType::Double: {
        // With "." as the point, 12.5 formats as "12.50" and loses one zero to become "12.5", and
        // 12.0 loses the point and both zeros to become "12".
        QString text = locale.toString(price.toDouble(), 'f', 2);
        const QString point = locale.decimalPoint();
        if (text.endsWith(point + QStringLiteral("00")))
            text.chop(point.size() + 2);
        else if (text.contains(point) && text.endsWith(u'0'))
            text.chop(1);
        return text;
    }
    default:
        return QStringLiteral("0");
    }
}
