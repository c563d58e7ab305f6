#pragma once

#include "json_fields.h"

#include <optional>
#include <string>
#include <vector>

// One product as a row of an imported file gives it.
struct ProductRow {
    std::string name;
    double price = 0;
    std::string description;
    std::string barcode;
    std::string image_url;
};

// What an imported products file holds.
struct ProductFile {
    std::optional<std::string> refusal; // why the file is refused whole; nothing when it was read
    std::vector<ProductRow> products;
    std::size_t skipped = 0;
    Json skipped_rows = Json::array(); // the first few skipped rows, by line, with the reason
};

// One file holds at most this many products; a larger one is refused whole.
constexpr std::size_t max_import_rows = 5000;
// The reply lists this many skipped rows at most; "skipped" counts them all.
constexpr std::size_t max_reported_rows = 20;

// Reads a CSV text of products. Columns by their heading, in any order and case: name and price
// are needed; description, barcode and imageUrl may follow. Rows without a name or with a bad price
// are skipped and reported by line.
ProductFile read_product_file(const std::string& text);
