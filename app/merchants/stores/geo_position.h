#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A point on the globe in degrees, normalised when made: latitude clamped to [-90, 90],
// longitude wrapped into [-180, 180).
class GeoPosition {
    Q_GADGET
    QML_VALUE_TYPE(geoPosition)
    Q_PROPERTY(double latitude READ latitude CONSTANT)
    Q_PROPERTY(double longitude READ longitude CONSTANT)

public:
    GeoPosition() = default;
    GeoPosition(double latitude, double longitude);

    [[nodiscard]] double latitude() const
    {
        return m_latitude;
    }
    [[nodiscard]] double longitude() const
    {
        return m_longitude;
    }

    // Where a map without a location of its own is centred.
    static GeoPosition defaultPosition()
    {
        return {6.5244, 3.3792};
    }
    // A position held in a QVariant, or none for anything else (null among them).
    static std::optional<GeoPosition> fromVariant(const QVariant& value);

    friend bool operator==(const GeoPosition&, const GeoPosition&) = default;

private:
    double m_latitude = 0;
    double m_longitude = 0;
};

// The shortest decimal text that reads back as the same double; whole numbers keep ".0" (6.0).
QString coordinateText(double degrees);

Q_DECLARE_METATYPE(GeoPosition)
