#pragma once

#include <QMetaType>
#include <QVariant>

namespace firebase {

// Stands in a document's data for "the time at which the server writes it".
struct ServerTimestamp {
    friend bool operator==(const ServerTimestamp&, const ServerTimestamp&) = default;
};

namespace FieldValue {

inline QVariant serverTimestamp()
{
    return QVariant::fromValue(ServerTimestamp{});
}

} // namespace FieldValue

} // namespace firebase

Q_DECLARE_METATYPE(firebase::ServerTimestamp)
