#include "command_line.h"
#include "debug_console.h"
#include "engine_window.h"

#include <engine/engine_project.h>
#include <plugin_registrant.h>

#include <windows.h>

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // Started from a console, the engine writes there; under a debugger it gets one of its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The engine makes the application object when the window starts it; some plug-ins need
    // the process readied before that.
    preparePluginsForProcess();

    engine::EngineProject project = engine::projectFromDataFolder(L"data", L'\\');
    std::vector<std::string> arguments = CommandLineArgumentsUtf8();
    project.entryArguments = std::move(arguments);

    EngineWindow window(project);
    if (!window.Create(L"brevlo", {10, 10}, {1280, 720}))
        return 1;
    window.SetQuitOnDestroy(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
