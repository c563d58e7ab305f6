/*
 * Small readers and normalisers for JSON fields and user text. Each reader returns empty text,
 * false or no value when the object, the key or its type does not fit, rather than throwing.
 */
#include "json_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

std::string text_field(const Json& object, const std::string& key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string value_text(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    return value.is_null() ? std::string() : value.dump();
}

bool is_true(const Json& object, const std::string& key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<double> number_field(const Json& object, const std::string& key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number())
        return it->get<double>();
    if (!it->is_string())
        return std::nullopt;
    const std::string text = it->get<std::string>();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must use up the whole text and give a finite number: "2.5" gives 2.5, while "2.5kg",
    // "" and "inf" give none.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> whole_number(const Json& value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (!value.is_string())
        return std::nullopt;
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // Unlike number_field, a leading blank is refused and the whole text must be an integer: "42"
    // gives 42, while " 42", "4.2" and "" give none.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || end != text.c_str() + text.size())
        return std::nullopt;
    return number;
}

Json money_value(double amount)
{
    // Below 2^53 every whole double converts exactly: 12.0 gives 12, 12.5 stays 12.5, and 1e20
    // stays a real.
    constexpr double largest_exact = 9007199254740992.0; // 2^53
    if (std::floor(amount) == amount && std::fabs(amount) < largest_exact)
        return static_cast<long long>(amount);
    return amount;
}

std::string normalised_code(const std::string& text)
{
    std::string code;
    // Removes white space anywhere, not only at the ends: " ab 12 " gives "AB12".
    for (const unsigned char c : text) {
        if (!std::isspace(c))
            code.push_back(static_cast<char>(std::toupper(c)));
    }
    return code;
}

std::string trimmed(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last =
        std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    // For all-blank text, first ends at the end and last at the beginning, so this returns empty
    // text.
    return first < last ? std::string(first, last) : std::string();
}

std::string normalised_name(const std::string& text)
{
    std::string name = trimmed(text);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}
