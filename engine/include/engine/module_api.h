#pragma once

// What the application module uses of the engine that runs it.

#include <QObject>
#include <QString>
#include <QUrl>

#include <string>
#include <vector>

class QQmlEngine;

namespace engine {

// Makes sure the engine's bindings are up, so plug-in services can be used before the
// first screen; false when no engine runs this module.
bool ensureInitialized();

QQmlEngine* qmlEngine();

// Shows the root component in the engine's view.
bool runApp(const QUrl& rootComponent);

// The service a plug-in published, or null while it is not registered.
QObject* pluginService(const std::string& pluginName);

template <typename Service> Service* pluginService(const std::string& pluginName)
{
    return qobject_cast<Service*>(pluginService(pluginName));
}

const std::vector<std::string>& entryArguments();

// The folder that holds the running module file.
QString moduleFolder();

} // namespace engine

// The module's entry is an exported C function named after the project's entry name.
#define ENGINE_MODULE_ENTRY(name) extern "C" Q_DECL_EXPORT void engine_entry_##name()
