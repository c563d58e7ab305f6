/*
 * Converts field values between plain JSON and Firestore's typed REST form. typed_value tags each
 * value with one kind key, and recurses through arrays and through objects via typed_fields.
 * plain_value reverses this: it requires exactly one key and recurses through arrayValue and
 * mapValue via plain_fields. Integers travel as text and non-finite doubles as the words NaN,
 * Infinity and -Infinity. So integer_of and double_of accept both numbers and text, and throw
 * std::runtime_error for anything else.
 */
#include "firestore_values.h"

#include "document_store.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

Json plain_value(const Json& typed);

// Firestore writes a non-finite double as text.
double double_of(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    // Any value that is neither a number nor a string becomes empty text here, matches no word and
    // reaches the throw.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (text == "NaN")
        return NAN;
    if (text == "Infinity" || text == "-Infinity")
        return text[0] == '-' ? -INFINITY : INFINITY;
    throw std::runtime_error("Firestore sent an unreadable double: " + value.dump());
}

std::int64_t integer_of(const Json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    std::size_t used = 0;
    try {
        // stoll skips leading blanks and may stop early, so used must cover the whole text: "42"
        // gives 42, "42x" fails. Its invalid_argument and out_of_range both derive from
        // logic_error and fall through to the throw.
        const long long number = std::stoll(text, &used);
        if (used == text.size())
            return number;
    } catch (const std::logic_error&) {
    }
    throw std::runtime_error("Firestore sent an unreadable integer: " + value.dump());
}

Json plain_value(const Json& typed)
{
    // A typed value is an object whose only key names its kind, e.g. {"integerValue":"42"} reads
    // back as 42.
    if (!typed.is_object() || typed.size() != 1)
        throw std::runtime_error("Firestore sent a value without one type: " + typed.dump());
    // Bound to the object's own iterator: a binding to items().begin() would outlive its proxy.
    const auto only = typed.begin();
    const std::string& kind = only.key();
    const Json& inner = only.value();
    if (kind == "nullValue")
        return nullptr;
    if (kind == "integerValue")
        return integer_of(inner);
    if (kind == "doubleValue")
        return double_of(inner);
    if (kind == "timestampValue")
        return Json{{"$timestamp", inner}};
    if (kind == "arrayValue") {
        Json values = Json::array();
        // An empty array arrives with no values key, so the default gives [].
        for (const Json& element : inner.value("values", Json::array()))
            values.push_back(plain_value(element));
        return values;
    }
    if (kind == "mapValue")
        return plain_fields(inner.value("fields", Json::object()));
    // booleanValue, stringValue, and the kinds kept as Firestore shows them (bytes as Base64 text, references
    // as document names, geo points as latitude and longitude).
    return inner;
}

} // namespace

Json typed_value(const Json& value)
{
    if (value.is_null())
        return {{"nullValue", nullptr}};
    if (value.is_boolean())
        return {{"booleanValue", value}};
    // Integers go out as decimal text, 42 as {"integerValue":"42"}, which integer_of reads back.
    if (value.is_number_integer())
        return {{"integerValue", value.dump()}};
    if (value.is_number_float())
        return {{"doubleValue", value}};
    if (value.is_string())
        return {{"stringValue", value}};
    if (value.is_array()) {
        Json values = Json::array();
        for (const Json& element : value)
            values.push_back(typed_value(element));
        // An empty array is sent as an arrayValue with no values key, and plain_value reads that
        // back as [].
        return {{"arrayValue", values.empty() ? Json::object() : Json{{"values", values}}}};
    }
    // Only objects get this far; those that timestamp_ms accepts go out as timestampValue with
    // their $timestamp text, and every other object becomes a mapValue.
    if (timestamp_ms(value))
        return {{"timestampValue", value["$timestamp"]}};
    return {{"mapValue", value.empty() ? Json::object() : Json{{"fields", typed_fields(value)}}}};
}

Json typed_fields(const Json& fields)
{
    Json typed = Json::object();
    for (const auto& [key, value] : fields.items())
        typed[key] = typed_value(value);
    return typed;
}

Json plain_fields(const Json& typed)
{
    Json fields = Json::object();
    for (const auto& [key, value] : typed.items())
        fields[key] = plain_value(value);
    return fields;
}
