/*
 * Builds a completed sale's export block: a CSV with a header row and one row per object item,
 * each repeating the sale's fields. It also builds the file names and paths the counter is to
 * write to. The base name joins the compact completion time and the transaction id. The temporary
 * and final files share it and differ only in extension. Both sit in a per-store folder whose name
 * is reduced to path-safe characters.
 */
#include "tallyvane_export.h"

#include "clock_text.h"
#include "csv_text.h"

#include <cctype>
#include <cstdio>

namespace {

std::string item_text(const Json& item, const char* key)
{
    // A non-object item or a missing key gives an empty cell rather than failing the row.
    return item.is_object() && item.contains(key) ? value_text(item[key]) : std::string();
}

std::string line_total(const Json& item)
{
    // A missing or non-whole qty counts as 1, and a missing price counts as 0. For example, qty 3
    // at price 2.5 gives "7.50".
    const double qty = static_cast<double>(whole_number(item.value("qty", Json())).value_or(1));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", qty * number_field(item, "price").value_or(0));
    return text;
}

// Store ids are document ids, which may hold anything but "/": the folder name keeps only what is safe in a
// path on every system.
std::string folder_name(const std::string& store_id)
{
    std::string name;
    for (const unsigned char c : store_id)
        name.push_back(std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_');
    return name.empty() ? "store" : name;
}

} // namespace

Json tallyvane_export(const std::string& tallyvane_dir, const CompletedSale& sale)
{
    const std::string completed_at = rfc3339_utc(sale.completed_ms);
    std::string csv = csv_line({"TransactionId", "CompletedAt", "StoreId", "StoreName", "Cashier", "Reference", "Token",
                                "Barcode", "Item", "Qty", "UnitPrice", "LineTotal"}) +
                      "\n";
    for (const Json& item : sale.items) {
        if (!item.is_object())
            continue;
        csv += csv_line({sale.transaction_id, completed_at, sale.store_id, sale.store_name, sale.cashier_name,
                         sale.reference, sale.token, item_text(item, "barcode"), item_text(item, "name"),
                         item_text(item, "qty"), item_text(item, "price"), line_total(item)}) +
               "\n";
    }

    const std::string timestamp = compact_utc(sale.completed_ms);
    const std::string base_name = "tallyvane_" + timestamp + "_" + sale.transaction_id;
    // A slash is added only when the directory does not already end in one, so "out/" and "out"
    // both give "out/".
    const std::string parent =
        !tallyvane_dir.empty() && tallyvane_dir.back() == '/' ? tallyvane_dir : tallyvane_dir + "/";
    const std::string folder = parent + folder_name(sale.store_id);
    return {{"transactionId", sale.transaction_id},
            {"csvContent", csv},
            {"targetDirectoryPath", folder},
            {"timestamp", timestamp},
            {"baseFileName", base_name},
            {"tempFileName", base_name + ".tmp"},
            {"fileName", base_name + ".csv"},
            {"tempFilePath", folder + "/" + base_name + ".tmp"},
            {"csvFilePath", folder + "/" + base_name + ".csv"}};
}
