#pragma once

#include "json_fields.h"

#include <httplib.h>

// Answers with the JSON text of the body. Text that is not UTF-8 (recorded request bodies) is sent with
// replacement characters.
void send_json(httplib::Response& response, int status, const Json& body);
