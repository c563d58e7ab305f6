/*
 * Normalises coordinates as GeoPositions are made, reads them back from QVariants, and formats
 * degrees as text for URLs and page scripts.
 */
#include "geo_position.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

double wrappedLongitude(double longitude)
{
    if (longitude >= -180 && longitude < 180)
        return longitude;
    // Example: 190 gives fmod(370, 360) = 10, then -170; -190 gives -10, shifted to 350, then 170;
    // NaN passes through.
    double shifted = std::fmod(longitude + 180, 360);
    if (shifted < 0)
        shifted += 360;
    return shifted - 180;
}

} // namespace

GeoPosition::GeoPosition(double latitude, double longitude)
    : m_latitude(std::clamp(latitude, -90.0, 90.0)), m_longitude(wrappedLongitude(longitude))
{
}

std::optional<GeoPosition> GeoPosition::fromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<GeoPosition>())
        return value.value<GeoPosition>();
    return std::nullopt;
}

QString coordinateText(double degrees)
{
    if (!std::isfinite(degrees))
        return QString::number(degrees);
    char buffer[64];
    // Plain decimals down to a millionth, exponent form below, as script engines write numbers.
    const bool tiny = degrees != 0 && std::abs(degrees) < 1e-6;
    // Without a precision, to_chars writes the shortest text that reads back exactly: 6.0 becomes
    // "6" and gains ".0"; 1e-7 becomes "1e-07" and loses its exponent's zero.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, degrees,
                                   tiny ? std::chars_format::scientific : std::chars_format::fixed)
                         .ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (tiny)
        text.replace(QStringLiteral("e-0"), QStringLiteral("e-"));
    else if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}
