/*
 * Exposes the Qt engine to hosts through ViewController. The constructor starts a QtEngine and,
 * only if that succeeds, wraps its window in a QtView whose native handle the host attaches. When
 * starting fails, engine() and view() return null and forceRedraw does nothing.
 */
#include "engine/view_controller.h"

#include "qt_engine.h"

#include <cstdio>

namespace engine {
namespace {

class QtView final : public View {
public:
    explicit QtView(QQuickWindow* window) : m_window(window) { }
    [[nodiscard]] NativeWindow nativeWindow() const override
    {
#ifdef Q_OS_WIN
        // The Win32 host parents the view by its window handle.
        return reinterpret_cast<NativeWindow>(m_window->winId());
#else
        // Elsewhere the native window is the QQuickWindow pointer itself, which the Linux host
        // casts back to a QWindow.
        return m_window;
#endif
    }

private:
    QQuickWindow* m_window;
};

} // namespace

struct ViewController::Impl {
    std::unique_ptr<QtEngine> engine;
    std::unique_ptr<QtView> view;
};

ViewController::ViewController(int width, int height, const EngineProject& project) : d(std::make_unique<Impl>())
{
    d->engine = QtEngine::start(project, QSize(width, height));
    if (d->engine)
        d->view = std::make_unique<QtView>(d->engine->window());
}

ViewController::~ViewController()
{
    // The view holds a raw pointer to the engine's window, so it is destroyed first.
    d->view.reset();
    d->engine.reset();
}

Engine* ViewController::engine() const
{
    return d->engine.get();
}

View* ViewController::view() const
{
    return d->view.get();
}

void ViewController::forceRedraw()
{
    if (d->engine)
        d->engine->forceRedraw();
}

std::optional<std::intptr_t> ViewController::handleTopLevelWindowMessage(void*, unsigned, std::uintptr_t, std::intptr_t)
{
    // Qt windows get their events from Qt itself; nothing reaches us through the host.
    return std::nullopt;
}

void resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace engine
