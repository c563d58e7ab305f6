#pragma once

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>

#include <optional>

// A value "as text": a text as it is, any other value in its written form, nothing for null.
std::optional<QString> jsonAsText(const nlohmann::ordered_json& value);
std::optional<QString> variantAsText(const QVariant& value);
// A message from the server as the user reads it: the same, except that a list or an object
// was never meant to be read out and says so instead.
std::optional<QString> messageText(const nlohmann::ordered_json& value);
