#pragma once

#include "engine/engine_project.h"
#include "engine/plugin_registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The view's native window: an HWND on Windows, the QWindow* of the view under Qt platforms.
using NativeWindow = void*;

class Engine {
public:
    virtual ~Engine() = default;
    virtual PluginRegistry& pluginRegistry() = 0;
    // Called once, on the host's thread, after the next frame has been drawn.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void reloadSystemFonts() = 0;
};

class View {
public:
    virtual ~View() = default;
    [[nodiscard]] virtual NativeWindow nativeWindow() const = 0;
};

// Creates the engine from a project and a view of the given pixel size, and runs the
// module's entry. Without a loadable module it has neither engine nor view.
class ViewController {
public:
    ViewController(int width, int height, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    [[nodiscard]] Engine* engine() const;
    [[nodiscard]] View* view() const;
    void forceRedraw();

    // First refusal of a top-level window message; a value when the engine handled it.
    std::optional<std::intptr_t> handleTopLevelWindowMessage(void* window, unsigned message, std::uintptr_t wparam,
                                                             std::intptr_t lparam);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// After the host has attached a new console, the engine's output streams follow it.
void resyncOutputStreams();

} // namespace engine
