#pragma once

#include "json_fields.h"

#include <cstdint>
#include <string>

// The export block of a completed sale: the CSV that the store's Tallyvane back office imports, and where
// the counter is to write it.
Json tallyvane_export(const std::string &directory, const std::string &transaction_id, const std::string &store_id,
                      const std::string &staff_uid, const Json &purchase, std::int64_t completed_ms);
