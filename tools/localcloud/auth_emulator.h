#pragma once

#include "json_fields.h"

#include <optional>
#include <string>

struct EmulatorReply {
    int status = 0;
    Json body;
};

// POSTs a JSON body to the Auth emulator at host:port; as admin it carries the emulator's owner credential.
// Empty when the emulator cannot be reached. Replies may hold password hashes: never log them.
std::optional<EmulatorReply> call_auth_emulator(const std::string& host_port, const std::string& path, const Json& body,
                                                bool as_admin);

// Removes every account of the project; false when the emulator did not do it.
bool remove_all_auth_emulator_accounts(const std::string& host_port, const std::string& project);
