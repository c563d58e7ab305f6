#pragma once

#include <QString>

namespace firebase {

// The name of a Google RPC status code ("PERMISSION_DENIED"), the code Firestore's errors carry.
QString statusName(int code);

} // namespace firebase
