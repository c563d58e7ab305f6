#pragma once

#include "top_level_window.h"

#include <engine/view_controller.h>

#include <memory>

// The main window: owns the engine's view controller and shows itself on the first frame.
class EngineWindow final : public TopLevelWindow {
public:
    explicit EngineWindow(engine::EngineProject project);
    ~EngineWindow() override;

protected:
    bool onCreate() override;
    void onDestroy() override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
};
