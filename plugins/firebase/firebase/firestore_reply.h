#pragma once

#include "firebase/http_client.h"
#include "firebase/result.h"

#include <QJsonValue>

namespace firebase {

// Turns a Cloud Firestore REST reply into its JSON, or into an error that keeps the service's
// status ("PERMISSION_DENIED", ...). Without a status of the service's own, network failures read
// UNAVAILABLE (DEADLINE_EXCEEDED when timed out), HTTP statuses their usual Google status, and an
// unreadable success INTERNAL.
Result<QJsonValue> readFirestoreReply(const HttpReply& reply);

} // namespace firebase
