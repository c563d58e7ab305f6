/*
 * Runs the host's top-level window: a class registered once per process, a static window procedure
 * that hands messages to the object given at creation, and handlers that keep the attached child
 * filling the client area, follow DPI changes and put the user's app theme on the title bar.
 * Create first destroys any earlier window, then registers the class and creates the window,
 * passing the object pointer in the creation parameters. WM_NCCREATE stores that pointer in the
 * window's user data. A counter of live objects decides when Destroy may unregister the class.
 */
#include "win32_window.h"

#include "resources/resource.h"

#include <engine/monitor_dpi.h>

#include <dwmapi.h>

namespace {

constexpr wchar_t kWindowClassName[] = L"BREVLO_MAIN_WINDOW";
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// Counts constructed, not yet destroyed objects. The destructor lowers it before calling Destroy,
// so the last object sees zero and unregisters the class.
int g_liveWindows = 0;

// Whether the window class is registered; made on first use.
class WindowClassRegistry {
public:
    static WindowClassRegistry& Instance()
    {
        static WindowClassRegistry registry;
        return registry;
    }

    // Registers at most once; later calls keep the first registration, whatever procedure they
    // pass.
    void Register(WNDPROC procedure)
    {
        if (m_registered)
            return;
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        m_registered = true;
    }

    void Unregister()
    {
        // It fails while a window of the class still exists (inside its destroy message);
        // the registration then stays recorded for the call that follows.
        if (m_registered && UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr)))
            m_registered = false;
    }

private:
    bool m_registered = false;
};

// Truncates toward zero: 100 logical pixels at scale 1.5 give 150, and 101 at scale 1.25 give 126.
int Scale(unsigned logical, double scale)
{
    return static_cast<int>(logical * scale);
}

// Looks the function up at run time, so the program still runs where User32 does not export it;
// FreeLibrary releases only the reference taken here.
void EnableNonClientScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    const FARPROC found = GetProcAddress(user32, "EnableNonClientDpiScaling");
    if (found)
        reinterpret_cast<EnableNonClientDpiScaling>(reinterpret_cast<void (*)()>(found))(window);
    FreeLibrary(user32);
}

void FillWith(HWND child, const RECT& frame)
{
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    --g_liveWindows;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size)
{
    // A second Create replaces the earlier window rather than keeping two.
    Destroy();
    WindowClassRegistry::Instance().Register(WindowProcedure);

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is 100%, so a monitor at 120 DPI gives scale 1.25; a point off every monitor uses the
    // nearest one.
    const double scale = engine::dpiForMonitor(monitor) / 96.0;

    // Without WS_VISIBLE the window stays hidden until Show; this becomes the creation parameter
    // that WindowProcedure binds.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                  Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    // The theme is set before OnCreate and before the window is ever shown.
    ApplySystemTheme(window);
    return OnCreate();
}

void Win32Window::Destroy()
{
    // Runs on every call, even when no window exists.
    OnDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (g_liveWindows == 0)
        WindowClassRegistry::Instance().Unregister();
}

// Reparenting comes before sizing, so the rectangle is in this window's client coordinates;
// WM_SIZE keeps the child filling it afterwards.
void Win32Window::AttachContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    FillWith(content, ClientRect());
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

bool Win32Window::Show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::ApplySystemTheme(HWND window)
{
    // A missing or non-DWORD value leaves the title bar as it is; AppsUseLightTheme 0 means dark,
    // so dark becomes TRUE.
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light, &size) !=
        ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // WM_NCCREATE arrives before CreateWindowExW returns, so m_window is set here. Messages that
    // come before it find no user data and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(created->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Non-client DPI scaling has to be enabled while WM_NCCREATE is being handled.
        EnableNonClientScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The window is already going: Destroy must not destroy it a second time.
        m_window = nullptr;
        Destroy();
        // Only a window marked with SetQuitOnDestroy ends the message loop.
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    // The suggested rectangle is already scaled for the new DPI, so adopting it keeps the window's
    // logical size across monitors.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content)
            FillWith(m_content, ClientRect());
        return 0;
    // Returning without DefWindowProcW keeps focus on the content instead of the frame on
    // activation.
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    // Reads the registry theme again whenever the system's colorization changes.
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(m_window);
        return 0;
    }
    // After the destroy message the stored handle is gone: the message's own window is
    // the one the system still asks about.
    return DefWindowProcW(m_window ? m_window : window, message, wparam, lparam);
}
