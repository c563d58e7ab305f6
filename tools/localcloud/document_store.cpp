/*
 * Helpers shared by document stores: timestamp values in the {"$timestamp": text} form, random
 * document ids, and conversion of stored fields to the form replies carry.
 */
#include "document_store.h"

#include "clock_text.h"

#include <random>

Json timestamp_value(std::int64_t ms)
{
    return Json{{"$timestamp", rfc3339_utc(ms)}};
}

std::string new_document_id()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof alphabet counts the 62 letters and digits plus the terminating NUL, so the largest
    // index is 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string id(20, ' ');
    for (char& c : id)
        c = alphabet[pick(generator)];
    return id;
}

std::optional<std::int64_t> timestamp_ms(const Json& value)
{
    // Only an object with exactly this one string key counts; parse_rfc3339_utc decides whether
    // its text is valid.
    if (!value.is_object() || value.size() != 1 || !value.contains("$timestamp") || !value["$timestamp"].is_string())
        return std::nullopt;
    return parse_rfc3339_utc(value["$timestamp"].get<std::string>());
}

Json plain_values(const Json& fields)
{
    if (fields.is_object() && fields.size() == 1 && fields.contains("$timestamp"))
        return fields["$timestamp"];
    if (!fields.is_structured())
        return fields;
    Json plain = fields;
    for (auto& value : plain)
        value = plain_values(value);
    return plain;
}
