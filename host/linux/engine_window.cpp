/*
 * Creates the engine's view controller when the host window is created. It registers the plug-ins,
 * embeds the view, and shows the window only when the engine reports its first frame.
 */
#include "engine_window.h"

#include "plugin_registrant.h"

#include <QWindow>

EngineWindow::EngineWindow(engine::EngineProject project) : m_project(std::move(project)) { }

EngineWindow::~EngineWindow()
{
    m_controller.reset();
}

bool EngineWindow::onCreate()
{
    const QRect frame = clientRect();
    m_controller = std::make_unique<engine::ViewController>(frame.width(), frame.height(), m_project);
    if (!m_controller->engine() || !m_controller->view())
        return false;
    // Plug-ins register here, before the event loop runs the module's entry posted by start.
    registerAllPlugins(m_controller->engine()->pluginRegistry());
    attachContent(static_cast<QWindow*>(m_controller->view()->nativeWindow()));
    m_controller->engine()->setNextFrameCallback([this] { showWindow(); });
    m_controller->forceRedraw();
    return true;
}

void EngineWindow::onDestroy()
{
    // The view is a child of this window: release the engine before Qt tears the window down.
    if (auto controller = std::move(m_controller))
        controller.reset();
}
