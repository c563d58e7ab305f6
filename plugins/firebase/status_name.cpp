/*
 * Maps a gRPC status code number to its name, with names indexed by code in the standard gRPC
 * order.
 */
#include "firebase/status_name.h"

#include <array>

namespace firebase {

QString statusName(int code)
{
    static constexpr std::array<const char*, 17> names{
        "OK",        "CANCELLED",      "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
        "ABORTED",   "OUT_OF_RANGE",   "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
        "DATA_LOSS", "UNAUTHENTICATED"};
    // Any code outside 0 to 16, negative ones included, reads as UNKNOWN.
    if (code < 0 || code >= int(names.size()))
        return QStringLiteral("UNKNOWN");
    return QLatin1String(names[std::size_t(code)]);
}

} // namespace firebase
