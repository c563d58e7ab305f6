/*
 * Returns a monitor's horizontal effective DPI. It falls back to the screen's logical DPI, and
 * then to the default DPI, when neither query yields a positive value.
 */
#include "engine/monitor_dpi.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace engine {

unsigned dpiForMonitor(void* monitor)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (SUCCEEDED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0)
        return dpiX;
    // Systems without per-monitor DPI: the screen's one DPI.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? unsigned(dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace engine
