/*
 * Lets module code reach the engine that QtEngine::start made running. Each function checks for
 * that instance and returns null, false or empty when none is running.
 */
#include "engine/module_api.h"

#include "qt_engine.h"

namespace engine {

bool ensureInitialized()
{
    return QtEngine::running() != nullptr;
}

QQmlEngine* qmlEngine()
{
    auto* engine = QtEngine::running();
    return engine ? engine->qmlEngine() : nullptr;
}

bool runApp(const QUrl& rootComponent)
{
    auto* engine = QtEngine::running();
    return engine && engine->runApp(rootComponent);
}

QObject* pluginService(const std::string& pluginName)
{
    auto* engine = QtEngine::running();
    return engine ? engine->service(pluginName) : nullptr;
}

const std::vector<std::string>& entryArguments()
{
    // Static, so the returned reference stays valid after the call when no engine is running.
    static const std::vector<std::string> none;
    auto* engine = QtEngine::running();
    return engine ? engine->entryArguments() : none;
}

QString moduleFolder()
{
    auto* engine = QtEngine::running();
    return engine ? engine->moduleFolder() : QString();
}

} // namespace engine
