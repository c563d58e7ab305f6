// Wine accepts the title bar's dark-mode attribute but keeps nothing of it, so the Wine build
// links this recorder in place of dwmapi's import: the log shows what the host asked for.

#include "test_log.h"

#include <windows.h>

namespace {

HRESULT WINAPI recordWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    if (size == sizeof(BOOL))
        testLog("title-bar attribute " + std::to_string(attribute) + " " +
                std::to_string(*static_cast<const BOOL*>(value)));
    return S_OK;
}

} // namespace

extern "C" {
// The import slot that calls to DwmSetWindowAttribute go through.
HRESULT(WINAPI* __imp_DwmSetWindowAttribute)(HWND, DWORD, LPCVOID, DWORD) = recordWindowAttribute;
}
