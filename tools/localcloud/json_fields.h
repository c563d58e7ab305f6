#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Ordered JSON keeps the key order of what we send and store ("success" first).
using Json = nlohmann::ordered_json;

// The text of object[key] when it is a string, else an empty text.
std::string text_field(const Json& object, const std::string& key);

// A value as text: a string as it is, null as an empty text, anything else as its JSON text.
std::string value_text(const Json& value);

// Whether object[key] is the boolean true.
bool is_true(const Json& object, const std::string& key);

// object[key] as a number when it is one, or a text holding one.
std::optional<double> number_field(const Json& object, const std::string& key);

// A whole number stored as one, or as a text holding one; none for anything else (2.5, "two", 2.0).
std::optional<long long> whole_number(const Json& value);

// A sum of money as JSON: a whole number when it is one, else a real.
Json money_value(double amount);

// Trimmed, white space removed, upper case: how item codes are compared.
std::string normalised_code(const std::string& text);

// The text without blanks at either end.
std::string trimmed(const std::string& text);
// Trimmed, lower case: how item names are compared.
std::string normalised_name(const std::string& text);
