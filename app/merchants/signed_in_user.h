#pragma once

#include <QString>

#include <optional>

// The uid of the user signed in now, if any.
std::optional<QString> signedInUid();
