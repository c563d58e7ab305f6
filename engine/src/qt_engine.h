/*
 * Declares the Qt Quick engine. start() builds it through the private constructor, loads the
 * module library, resolves its entry and posts that entry to the event loop, while running() gives
 * module code the started instance. runApp() puts a QML root item in the window, sized to it.
 * forceRedraw() waits for that root, and the next-frame callback then fires once, either on a
 * swapped frame or, for a hidden window, from a posted call.
 */
#pragma once

#include "engine/view_controller.h"
#include "plugin_registry_impl.h"

#include <QLibrary>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace engine {

// The engine over Qt Quick: one QML engine and one view window per running module.
class QtEngine final : public Engine {
public:
    // Null when the module cannot be loaded or has no such entry.
    static std::unique_ptr<QtEngine> start(const EngineProject& project, QSize viewSize);
    ~QtEngine() override;

    static QtEngine* running();

    PluginRegistry& pluginRegistry() override
    {
        return m_registry;
    }
    void setNextFrameCallback(std::function<void()> callback) override;
    void reloadSystemFonts() override;

    [[nodiscard]] QQmlEngine* qmlEngine() const
    {
        return m_qml.get();
    }
    [[nodiscard]] QQuickWindow* window() const
    {
        return m_window.get();
    }
    [[nodiscard]] const std::vector<std::string>& entryArguments() const
    {
        return m_project.entryArguments;
    }
    [[nodiscard]] QObject* service(const std::string& pluginName) const
    {
        return m_registry.service(pluginName);
    }
    [[nodiscard]] const PluginRegistryImpl& registry() const
    {
        return m_registry;
    }
    [[nodiscard]] QString moduleFolder() const;

    bool runApp(const QUrl& rootComponent);
    void forceRedraw();

private:
    explicit QtEngine(const EngineProject& project, QSize viewSize);
    bool loadEntry();
    void drawFirstFrame();
    void frameDrawn();
    void fitRootToWindow();

    EngineProject m_project;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_qml;
    PluginRegistryImpl m_registry;
    QPointer<QQuickItem> m_root;
    // Cleared before it runs, so each callback fires only once.
    std::function<void()> m_nextFrame;
    QLibrary m_module;
    void (*m_entry)() = nullptr;
    // Set by forceRedraw before any root exists; runApp consumes it.
    bool m_redrawPending = false;
};

} // namespace engine
