/*
 * Connects Win32Window to the engine's ViewController. OnCreate builds the controller at the
 * client size, registers every plug-in, adopts the view's native window as content, and forces a
 * redraw whose first frame shows the window. Each message goes to the controller first. The
 * controller is dropped in OnDestroy and again, harmlessly, in the destructor.
 */
#include "engine_window.h"

#include <plugin_registrant.h>

EngineWindow::EngineWindow(const engine::EngineProject& project) : m_project(project) { }

EngineWindow::~EngineWindow()
{
    m_controller.reset();
}

bool EngineWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;
    const RECT frame = ClientRect();
    m_controller =
        std::make_unique<engine::ViewController>(frame.right - frame.left, frame.bottom - frame.top, m_project);
    // Either part missing fails creation; the controller is left for OnDestroy or the destructor.
    if (!m_controller->engine() || !m_controller->view())
        return false;
    registerAllPlugins(m_controller->engine()->pluginRegistry());
    AttachContent(static_cast<HWND>(m_controller->view()->nativeWindow()));
    // The window stays hidden until the engine's next frame is drawn; the callback captures this,
    // so it relies on the controller dying first.
    m_controller->engine()->setNextFrameCallback([this] { Show(); });
    m_controller->forceRedraw();
    return true;
}

void EngineWindow::OnDestroy()
{
    // reset forgets the controller before deleting it, so nothing reaches a half-stopped engine.
    m_controller.reset();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_controller) {
        // A value from the controller ends the handling; the base class never sees that message.
        if (const auto result = m_controller->handleTopLevelWindowMessage(window, message, wparam, lparam))
            return static_cast<LRESULT>(*result);
    }
    // After reloading, the font change still goes to the base handler.
    if (message == WM_FONTCHANGE && m_controller && m_controller->engine())
        m_controller->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
