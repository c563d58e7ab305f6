#pragma once

#include "win32_window.h"

#include <engine/engine_project.h>
#include <engine/view_controller.h>

#include <memory>

// The main window: runs the engine with its project, hosts the engine's view, gives the
// engine the first refusal of its messages and shows itself on the engine's first frame.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const engine::EngineProject& project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
};
