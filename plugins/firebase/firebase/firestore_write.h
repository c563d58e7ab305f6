#pragma once

#include "firebase/result.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace firebase {

// The commit write that creates the named document from data. Server timestamps in data, at any
// depth of maps, become REQUEST_TIME transforms of that write; the write fails instead of
// overwriting when the document already exists.
Result<QJsonObject> createDocumentWrite(const QString& documentName, const QVariantMap& data);

} // namespace firebase
