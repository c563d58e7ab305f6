/*
 * Installs a CBT hook through a static object that is built before the entry point runs. For every
 * parentless overlapped window created on that thread, the hook records the window's class name,
 * overwriting any earlier one. On request it makes the system refuse the window. The static's
 * destructor, running at process exit, logs whether that class is still registered.
 */
#include "host_window_watch.h"

#include "test_log.h"

#include <windows.h>

#include <string>

namespace {

std::wstring g_hostWindowClass;

bool isHostWindow(const CREATESTRUCTW& created)
{
    // All WS_OVERLAPPEDWINDOW bits are required, so child, popup and tool windows never match.
    return created.hwndParent == nullptr && (created.style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW;
}

LRESULT CALLBACK watchCreation(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) {
        const auto* created = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
        if (isHostWindow(*created)) {
            wchar_t className[256] = {};
            GetClassNameW(reinterpret_cast<HWND>(wparam), className, 256);
            g_hostWindowClass = className;
            if (GetEnvironmentVariableW(L"BREVLO_TEST_ENGINE_REFUSE_WINDOW", nullptr, 0) != 0) {
                testLog("host window refused");
                // A nonzero result for HCBT_CREATEWND makes the system fail the creation.
                return 1;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Made before the host's entry runs; its end comes after the host's window object is gone.
class Watch {
public:
    Watch()
    {
        // A thread hook, so only windows made on the thread that runs static initialisation are
        // seen. The hook handle is never kept or removed.
        SetWindowsHookExW(WH_CBT, watchCreation, nullptr, GetCurrentThreadId());
    }
    ~Watch()
    {
        testLog(std::string("host window class registered at exit ") + (hostWindowClassRegistered() ? "1" : "0"));
    }
};

const Watch g_watch;

} // namespace

bool hostWindowClassRegistered()
{
    WNDCLASSEXW hostClass{};
    hostClass.cbSize = sizeof(hostClass);
    // An empty name gives false without asking the system.
    return !g_hostWindowClass.empty() &&
           GetClassInfoExW(GetModuleHandleW(nullptr), g_hostWindowClass.c_str(), &hostClass);
}
