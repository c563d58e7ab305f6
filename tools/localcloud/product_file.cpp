/*
 * Turns an imported CSV text into product rows. The heading row maps normalised column names to
 * positions, and each later row yields either a product or a skip with its reason. Whole-file
 * refusals come first: an empty file, too many rows, or no name or price column.
 */
#include "product_file.h"

#include "csv_text.h"

#include <algorithm>
#include <map>

namespace {

// A price cell as spreadsheets write it: "1500", "1,500.50", " 1500 ". Negative or not a number: none.
std::optional<double> price_cell(std::string text)
{
    // Every comma is removed, so "1,500.50" reads as 1500.50, and a decimal comma such as "12,50"
    // becomes 1250.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    const std::optional<double> price = number_field(Json{{"price", trimmed(text)}}, "price");
    return price && *price >= 0 ? price : std::nullopt;
}

} // namespace

ProductFile read_product_file(const std::string& text)
{
    ProductFile file;
    const std::vector<std::vector<std::string>> rows = parse_csv(text, max_import_rows + 2);
    if (rows.empty()) {
        file.refusal = "The file is empty";
        return file;
    }
    // Counting the heading, 5001 rows pass; 5002 or more refuse the file.
    if (rows.size() > max_import_rows + 1) {
        file.refusal =
            "The file holds more than " + std::to_string(max_import_rows) + " products; split it into smaller files";
        return file;
    }
    std::map<std::string, std::size_t> columns;
    for (std::size_t i = 0; i < rows[0].size(); ++i)
        columns.emplace(normalised_name(rows[0][i]), i);
    if (!columns.contains("name") || !columns.contains("price")) {
        file.refusal = "The file needs the columns name and price";
        return file;
    }
    const auto cell = [&](const std::vector<std::string>& row, const std::string& column) {
        const auto it = columns.find(column);
        return it != columns.end() && it->second < row.size() ? trimmed(row[it->second]) : std::string();
    };
    const auto skip = [&](std::size_t row, const std::string& reason) {
        // Only the first 20 skips are listed. The reported row is r + 1, with the heading as row
        // 1, so the first data row is row 2.
        if (file.skipped_rows.size() < max_reported_rows)
            file.skipped_rows.push_back({{"row", row + 1}, {"reason", reason}});
        ++file.skipped;
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::string name = cell(rows[r], "name");
        const std::optional<double> price = price_cell(cell(rows[r], "price"));
        // The name is checked before the price, so a row lacking both is reported for its name.
        if (name.empty()) {
            skip(r, "name is missing");
            continue;
        }
        if (!price) {
            skip(r, "price is not a number");
            continue;
        }
        file.products.push_back(
            {name, *price, cell(rows[r], "description"), cell(rows[r], "barcode"), cell(rows[r], "imageurl")});
    }
    return file;
}
