#pragma once

#include <QString>

#include <optional>

// The uid of the user signed in to the module's Firebase, or none.
std::optional<QString> signedInUid();
