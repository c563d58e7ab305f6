/*
 * Appends one line per call to the file named by an environment variable, and converts wide
 * strings to UTF-8 for such lines.
 */
#include "test_log.h"

#include <windows.h>

#include <cstdio>

void testLog(const std::string& line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"BREVLO_TEST_ENGINE_LOG", path, MAX_PATH);
    // Zero means the variable is unset, and MAX_PATH or more means the path did not fit, so
    // nothing is written.
    if (length == 0 || length >= MAX_PATH)
        return;
    if (FILE* log = _wfopen(path, L"ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

std::string utf8(const std::wstring& text)
{
    // With no output buffer this call only measures; empty text gives zero and an empty result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? std::size_t(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}
