#pragma once

#include "firebase/http_client.h"
#include "firebase/result.h"

#include <QJsonObject>

namespace firebase {

// Turns an Identity Toolkit or Secure Token reply into its JSON object, or into the error code
// the SDKs report: the service's "CODE : detail" messages, network failures and unreadable replies.
Result<QJsonObject> readAuthReply(const HttpReply& reply);

} // namespace firebase
