#pragma once

#include <string>
#include <vector>

// One CSV field, quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string& text);

// Joins the fields into one CSV line (without its line end).
std::string csv_line(const std::vector<std::string>& fields);

// The rows of a CSV text: "," separated, "\"" quoted ("\"\"" inside is one quote), "\n", "\r\n" or "\r" line
// ends, a leading UTF-8 byte-order mark ignored; blank lines are skipped. An unclosed quote runs to the end.
// Reading stops after max_rows rows, so a caller that allows max_rows - 1 sees that there were more.
std::vector<std::vector<std::string>> parse_csv(const std::string& text,
                                                std::size_t max_rows = static_cast<std::size_t>(-1));
