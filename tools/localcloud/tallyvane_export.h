#pragma once

#include "json_fields.h"

#include <cstdint>
#include <string>

// A sale completed at a counter, as the store's Tallyvane back office imports it.
struct CompletedSale {
    std::string transaction_id;
    std::string store_id;
    std::string store_name;
    std::string staff_uid;
    std::string cashier_name;
    std::string reference;
    std::string token;
    Json items; // the purchase's item lines
    std::int64_t completed_ms = 0;
};

// The export block of a completed sale: the CSV and where the counter is to write it, in a folder of the
// store's own under the Tallyvane folder.
Json tallyvane_export(const std::string& tallyvane_dir, const CompletedSale& sale);
