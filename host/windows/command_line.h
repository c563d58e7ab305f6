#pragma once

#include <string>
#include <vector>

// UTF-8 text of a wide text; empty for null, for invalid UTF-16 (an unpaired surrogate) and
// for what the system cannot convert. At most the first 32767 units are read.
std::string WideToUtf8(const wchar_t* text);

// The arguments of a command line after the program path, split by the system's rules and
// converted to UTF-8; an argument that cannot be converted keeps its place as an empty text.
std::vector<std::string> SplitCommandLineUtf8(const wchar_t* commandLine);

// The process's own arguments, as SplitCommandLineUtf8 gives them.
std::vector<std::string> CommandLineArgumentsUtf8();
