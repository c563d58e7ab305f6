#pragma once

// Qt strings in the ordered JSON that goes on the wire.

#include <QString>
#include <nlohmann/json.hpp>

inline void to_json(nlohmann::ordered_json& json, const QString& text)
{
    json = text.toStdString();
}

inline QString jsonText(const nlohmann::ordered_json& json)
{
    return json.is_string() ? QString::fromStdString(json.get<std::string>()) : QString();
}
