#pragma once

#include <QMetaType>

namespace firebase {

// Firestore's geoPointValue as a QVariant.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

} // namespace firebase

Q_DECLARE_METATYPE(firebase::GeoPoint)
