/*
 * Converts between string fields and CSV text: csv_field quotes one field, csv_line joins fields
 * with it, and parse_csv reads text back into rows with a small state machine over each character.
 */
#include "csv_text.h"

std::string csv_field(const std::string& text)
{
    // Text without a comma, quote or line break is returned unchanged, so plain values stay
    // unquoted.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // Each quote is doubled inside the quotes, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csv_line(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + csv_field(fields[i]);
    return line;
}

std::vector<std::vector<std::string>> parse_csv(const std::string& text, std::size_t max_rows)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Set by any content, separator or quote, so a line holding only "" still yields one row with
    // one empty field, while a blank line yields none.
    bool row_has_content = false;
    const auto end_row = [&] {
        if (row_has_content) {
            row.push_back(field);
            rows.push_back(row);
        }
        row.clear();
        field.clear();
        row_has_content = false;
    };
    // A byte-order mark, as spreadsheet programs write before UTF-8 text, is no part of the first field.
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Once max_rows rows are kept, the rest of the text is left unread.
    for (std::size_t i = start; i < text.size() && rows.size() < max_rows; ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
            row_has_content = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            row_has_content = true;
        } else if (c == '\n') {
            end_row();
        } else if (c == '\r') {
            // "\r\n" ends the row at its "\n"; a lone "\r" (old Mac files) ends it here.
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                end_row();
        } else {
            field += c;
            row_has_content = true;
        }
    }
    // The last row has no line end of its own; skipping it at the limit keeps the count at
    // max_rows.
    if (rows.size() < max_rows)
        end_row();
    return rows;
}
