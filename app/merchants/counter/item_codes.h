#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// How a scanned or typed code is compared with the items of a purchase.

// Trimmed, every run of white space removed, upper case: " ab 12\n" reads "AB12".
QString normalizeCode(const QString& text);
// Trimmed, every run of white space made one blank, lower case: " Milk  Tea " reads "milk tea".
QString nameKey(const QString& text);

// The item's distinct identifiers: its codes normalised, then its names as name keys.
QStringList itemIdentifiers(const nlohmann::ordered_json& item);

// Index of the first item of the list whose identifiers hold the code, normalised or as a name
// key; none when no item does or items is not a list.
std::optional<int> findMatchingItem(const nlohmann::ordered_json& items, const QString& code);
