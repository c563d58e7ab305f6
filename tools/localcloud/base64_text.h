#pragma once

#include <optional>
#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding).
std::string base64_encode(const std::string& bytes);
// Empty when the text is not padded standard Base64.
std::optional<std::string> base64_decode(const std::string& text);
