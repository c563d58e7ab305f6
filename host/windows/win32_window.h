#pragma once

#include <windows.h>

#include <string>

// The host's generic top-level window: registers its class once per process, is created
// hidden and scaled to the monitor's DPI, follows the user's light or dark app theme in its
// title bar and holds one child window as its content.
class Win32Window {
public:
    struct Point {
        unsigned x;
        unsigned y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in logical pixels; true only when the window exists and OnCreate
    // succeeded. The window stays hidden until Show.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    void Destroy();
    void AttachContent(HWND content);
    RECT ClientRect() const;
    // Whether the window was visible before.
    bool Show();
    void SetQuitOnDestroy(bool quitOnDestroy)
    {
        m_quitOnDestroy = quitOnDestroy;
    }

    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate()
    {
        return true;
    }
    virtual void OnDestroy() { }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool m_quitOnDestroy = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};
