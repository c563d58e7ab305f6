#pragma once

#include "json_fields.h"

#include <cstdint>

class DocumentStore;
class UserAccounts;

// Demo data: {"accounts": [{"uid", "email", "password", "displayName"}...],
//             "documents": {"<collection>/<id>[/<collection>/<id>...]": {fields}...}}.
// A text that begins with "$" is a time marker, which becomes a timestamp computed at load time so that the
// demo always has sales of today:
//   "$now"            the load time
//   "$minutesAgo:N"   N minutes before it, but never before today's local midnight
//   "$daysAgo:N"      N times 24 hours before it
// Loading first removes every document and every sign-in account, so it can be repeated.
// Throws std::invalid_argument for data that does not have this form (before anything is removed) and
// std::runtime_error when an emulator refuses a step.
// Returns one row per account: "email", "password", "role" and "store" (the store's name), for the table
// that tells a newcomer how to sign in.
Json load_demo_data(const Json& demo, DocumentStore& documents, UserAccounts& accounts, std::int64_t now_ms);
