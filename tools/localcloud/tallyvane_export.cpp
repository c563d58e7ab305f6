#include "tallyvane_export.h"

#include "clock_text.h"
#include "csv_text.h"

namespace {

std::string item_text(const Json &item, const char *key)
{
    return item.is_object() && item.contains(key) ? value_text(item[key]) : std::string();
}

} // namespace

Json tallyvane_export(const std::string &directory, const std::string &transaction_id, const std::string &store_id,
                      const std::string &staff_uid, const Json &purchase, std::int64_t completed_ms)
{
    const std::string completed_at = rfc3339_utc(completed_ms);
    std::string csv = csv_line({"TransactionId", "CompletedAt", "StoreId", "StaffId", "Reference", "Token", "Barcode",
                                "Item", "Qty", "UnitPrice"}) + "\n";
    for (const Json &item : purchase.value("items", Json::array())) {
        csv += csv_line({transaction_id, completed_at, store_id, staff_uid, text_field(purchase, "reference"),
                         text_field(purchase, "token"), item_text(item, "barcode"), item_text(item, "name"),
                         item_text(item, "qty"), item_text(item, "price")}) + "\n";
    }

    const std::string timestamp = compact_utc(completed_ms);
    const std::string base_name = "tallyvane_" + timestamp + "_" + transaction_id;
    const std::string folder = directory.empty() || directory.back() != '/' ? directory + "/" : directory;
    return {{"transactionId", transaction_id},
            {"csvContent", csv},
            {"targetDirectoryPath", directory},
            {"timestamp", timestamp},
            {"baseFileName", base_name},
            {"tempFileName", base_name + ".tmp"},
            {"fileName", base_name + ".csv"},
            {"tempFilePath", folder + base_name + ".tmp"},
            {"csvFilePath", folder + base_name + ".csv"}};
}
