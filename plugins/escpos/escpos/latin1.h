#pragma once

#include <string>
#include <string_view>

namespace escpos {

// UTF-8 text as the printer's single-byte ISO 8859-1 characters, one byte per character.
// Typographic quotes and the bullet become their plain forms; control characters become a
// blank, so text can never carry a printer command or a line break; anything else outside
// ISO 8859-1, and malformed UTF-8, becomes "?".
std::string encodeLatin1(std::string_view utf8);

} // namespace escpos
