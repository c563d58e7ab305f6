/*
 * Starts the Linux runner. It saves the engine's arguments, readies plug-ins for the process, and
 * builds the Qt application from the program path alone. It then loads the project from the data
 * folder, creates the engine window with its test hooks, and runs the event loop until closing the
 * window exits it.
 */
#include "engine_window.h"
#include "plugin_registrant.h"
#include "runner_test_hooks.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Every argument after the program path belongs to the engine, Qt's own options too.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A count of one hides every option from Qt, so a flag such as -platform reaches the engine
    // untouched.
    int qtArgc = 1;
    preparePluginsForProcess();
    QApplication application(qtArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("com.brevlo"));
    QApplication::setApplicationName(QStringLiteral("brevlo"));
    // The quit comes from setQuitOnDestroy instead, when the window receives its close event.
    QApplication::setQuitOnLastWindowClosed(false);

    engine::EngineProject project = engine::projectFromDataFolder(L"data", L'/');
    project.entryArguments = std::move(arguments);

    EngineWindow window(project);
    if (!window.create(QStringLiteral("brevlo"), QPoint(10, 10), QSize(1280, 720)))
        return 1;
    window.setQuitOnDestroy(true);
    installRunnerTestHooks(window);
    application.exec();
    return 0;
}
