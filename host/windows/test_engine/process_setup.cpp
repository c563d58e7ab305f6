/*
 * Logs the DPI awareness from the manifest and whether the process has a console. The console is
 * written through CONOUT$ directly, so the line shows even when the standard streams point
 * elsewhere.
 */
#include "process_setup.h"

#include "test_log.h"

#include <windows.h>

namespace {

// The setting as the system read it from the program's manifest.
std::string declaredDpiAwareness()
{
    wchar_t value[64] = {};
    SIZE_T length = 0;
    if (!QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
                              value, 64, &length))
        return "none";
    return utf8(value);
}

} // namespace

void logProcessSetup()
{
    testLog("manifest dpi awareness " + declaredDpiAwareness());
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool attached = console != INVALID_HANDLE_VALUE;
    testLog(std::string("console attached ") + (attached ? "1" : "0"));
    if (!attached)
        return;
    const char line[] = "test engine: output on the console\r\n";
    DWORD written = 0;
    // sizeof includes the terminating null, hence minus one.
    WriteFile(console, line, sizeof line - 1, &written, nullptr);
    CloseHandle(console);
}
