#pragma once

#include <string>
#include <vector>

// One CSV field, quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string &text);

// Joins the fields into one CSV line (without its line end).
std::string csv_line(const std::vector<std::string> &fields);

// The rows of a CSV text: "," separated, "\"" quoted, "\n" or "\r\n" line ends; blank lines are skipped.
std::vector<std::vector<std::string>> parse_csv(const std::string &text);
