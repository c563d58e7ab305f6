/*
 * Turns JSON and QVariant values into text for display, with null or missing values becoming
 * nothing.
 */
#include "json_text.h"

#include <QLocale>

std::optional<QString> jsonAsText(const nlohmann::ordered_json& value)
{
    if (value.is_null() || value.is_discarded())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Numbers, booleans, arrays and objects use their JSON form: 2.5 gives "2.5", true gives
    // "true".
    return QString::fromStdString(value.dump());
}

std::optional<QString> messageText(const nlohmann::ordered_json& value)
{
    // Checked before jsonAsText so that structures are never dumped to the user.
    if (value.is_array() || value.is_object())
        return QStringLiteral("The server's reply could not be understood.");
    return jsonAsText(value);
}

std::optional<QString> variantAsText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: {
        // A real keeps its decimal point: 2.0 reads "2.0".
        const double number = value.toDouble();
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // Leaves exponents, "nan" and "inf" alone. 2.0 prints "2" and becomes "2.0"; 1e+20 stays
        // as it is.
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        // Other types, integers included, use QVariant::toString.
        return value.toString();
    }
}
