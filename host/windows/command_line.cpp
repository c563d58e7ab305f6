/*
 * Turns Windows command lines into UTF-8 arguments. The system splits the line, every argument
 * after the program path passes through WideToUtf8, and the array the system allocated is released
 * with LocalFree.
 */
#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace {

// The longest command line Windows accepts, in UTF-16 units.
constexpr std::size_t kMaxArgumentUnits = 32767;

} // namespace

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    const int units = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
    // The first call, with no buffer, returns the byte count needed. An explicit length means no
    // terminating null is counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, result.data(), size, nullptr, nullptr) == 0)
        return {};
    return result;
}

std::vector<std::string> SplitCommandLineUtf8(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    // A failed split gives the same empty list as no arguments.
    if (!arguments)
        return {};
    std::vector<std::string> result;
    // The first is the program path, which the engine never sees.
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    return SplitCommandLineUtf8(GetCommandLineW());
}
